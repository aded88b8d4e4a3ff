#pragma once
/// @file
/// The printer channel: one device or file, opened by name, taking bytes
/// exactly as sent, with the program-wide row and column counters.
///
/// open() replaces a file's content (never appends). The port names PRN and
/// LPT1..LPT3 (any letter case, with or without ':') open the parallel
/// printer devices /dev/lp0..2; every other name is a device or file path
/// ('\' read as '/'), opened as the toolkit opens every output file: a
/// table, an index or a file this program has open is refused (a pos::Error
/// without Retry). A failed open or write is a pos::Error for the general
/// error handling (Retry allowed). Writes are not buffered, so nothing is
/// pending at any exit and a full disk is reported by the write that met it.
///
/// Counters (PROW/PCOL) live as long as the channel object, across closing and
/// reopening, and follow every byte written:
/// - CR: column 0; LF: next row; form feed: row 0, column 0;
/// - other control bytes: no move; any other byte: next column;
/// - ESC/P sequences move nothing: ESC and its command byte, its parameters
///   and, for bit-image commands (ESC K L Y Z ^ and ESC *), the graphics data
///   that the count in the command announces. So a barcode's graphics leave
///   the column where its text began.
///
/// moveTo() is positioned output's move (the rule EJEK relies on), from the
/// counters (r, c) to (row, col):
/// - same row: col >= c sends col - c blanks; col < c sends CR, then col blanks;
/// - a later row: CR LF for each row down, then col blanks;
/// - an earlier row: form feed and CR, CR LF row times, then col blanks.
///
/// A move that would feed more than the longest form at the finest line
/// spacing (22 inches at 1/216 inch) or go past the widest line (13.6 inches
/// at 20 characters an inch) is a pos::Error and sends nothing: no paper
/// holds it. The bytes go out in pieces as they are made, and a quit signal
/// (when caught) is acted on between writes and ends an open or a write that
/// blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos {

/// The printer channel (see the file's description): where printed bytes go,
/// and the row and column they have reached.
class PrinterChannel {
 public:
  /// A closed channel, its counters at row 0, column 0.
  PrinterChannel() = default;
  /// Closes what is open.
  ~PrinterChannel();
  /// One channel per device or file.
  PrinterChannel(const PrinterChannel&) = delete;
  /// One channel per device or file.
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  /// Opens the port, device or file `name`; closes what is open first.
  /// A pos::Error when it cannot be opened (Retry allowed unless refused).
  void open(std::string_view name);
  /// Closes the device or file, if open; the counters stay.
  void close();
  /// Whether a device or file is open.
  bool isOpen() const { return fd_ >= 0; }
  /// The path opened (after the port mapping), "" when closed.
  const std::string& path() const { return path_; }

  /// Whether the last open reached an ordinary file (not a device or a FIFO),
  /// as long as no other open came after it.
  bool openedOrdinaryFile() const { return ordinaryFile_; }
  /// Keeps a copy of the bytes written from now on, up to `limit` bytes (0:
  /// none), so that a preview is drawn from what was sent and the printer is
  /// never read back. Each open starts the copy anew.
  void keepWritten(size_t limit) {
    keepLimit_ = limit;
    kept_.clear();
  }
  /// The copy keepWritten() asked for.
  const std::string& written() const { return kept_; }
  /// More was written than the copy holds.
  bool writtenCut() const { return keptCut_; }

  /// Sends `bytes` as they are and moves the counters by them.
  /// A pos::Error when the channel is closed or the write fails.
  void write(std::string_view bytes);
  /// Moves the print head to (row, col) by the rule of the file's
  /// description; negative numbers count as 0.
  void moveTo(int row, int col);
  static constexpr long kMaxMoveLines = 22 * 216;  ///< the most lines one move feeds
  static constexpr int kMaxColumn = 272;           ///< the furthest column a move reaches

  /// The row counter (PROW).
  int row() const { return row_; }
  /// The column counter (PCOL).
  int col() const { return col_; }
  /// Sets the counters without sending anything; the next bytes count as
  /// outside any ESC/P sequence.
  void setPosition(int row, int col);

  /// @name Switches, each giving back its previous state.
  /// @{
  bool setPrinterOutput(bool on);    ///< line output also to the printer
  bool setDeviceToPrinter(bool on);  ///< positioned output to the printer, not the screen
  /// Whether line output also goes to the printer.
  bool printerOutput() const { return printerOutput_; }
  /// Whether positioned output goes to the printer instead of the screen.
  bool deviceToPrinter() const { return deviceToPrinter_; }
  /// @}

 private:
  void advance(unsigned char b);

  int fd_ = -1;
  std::string name_, path_;
  bool ordinaryFile_ = false;
  size_t keepLimit_ = 0;
  std::string kept_;
  bool keptCut_ = false;
  int row_ = 0, col_ = 0;
  bool printerOutput_ = false, deviceToPrinter_ = false;
  /// Where the counters are inside an ESC/P sequence.
  enum class Esc : uint8_t { None, Command, Params, Count, Data } esc_ = Esc::None;
  int escLeft_ = 0;         ///< parameter or count bytes still to come
  int bytesPerColumn_ = 1;  ///< of the announced graphics
  int countLow_ = 0;
  long dataLeft_ = 0;
};

/// The printer device a port name stands for, or nullopt-like "" when the
/// name is no port name.
std::string printerPortDevice(std::string_view name);

}  // namespace pos
