#pragma once
// The printer channel: one device or file, opened by name, taking bytes
// exactly as sent, with the program-wide row and column counters.
//
// open() replaces a file's content (never appends). The port names PRN and
// LPT1..LPT3 (any letter case, with or without ':') open the parallel
// printer devices /dev/lp0..2; every other name is a device or file path
// ('\' read as '/'), opened by openOutputFile (output_guard.h): a table, an
// index or a file this program has open is refused (an RtError without
// Retry). A failed open or write is an RtError for the general error
// handling (Retry allowed). Writes are not buffered, so nothing is
// pending at any exit and a full disk is reported by the write that met it.
//
// Counters (PROW/PCOL) live as long as the channel object, across closing and
// reopening, and follow every byte written:
//   CR: column 0; LF: next row; form feed: row 0, column 0;
//   other control bytes: no move; any other byte: next column;
//   ESC/P sequences move nothing: ESC and its command byte, its parameters
//   and, for bit-image commands (ESC K L Y Z ^ and ESC *), the graphics data
//   that the count in the command announces. So a barcode's graphics leave
//   the column where its text began.
// moveTo() is positioned output's move (the rule EJEK relies on), from the
// counters (r, c) to (row, col):
//   same row: col >= c sends col - c blanks; col < c sends CR, then col blanks;
//   a later row: CR LF for each row down, then col blanks;
//   an earlier row: form feed and CR, CR LF row times, then col blanks.
// A move that would feed more than the longest form at the finest line
// spacing (22 inches at 1/216 inch) or go past the widest line (13.6 inches
// at 20 characters an inch) is an RtError and sends nothing: no paper
// holds it. The bytes go out in pieces as they are made, and a quit signal
// (interrupt.h) is acted on between writes and ends an open or a write that
// blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos {

class PrinterChannel {
 public:
  PrinterChannel() = default;
  ~PrinterChannel();
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // Closes what is open first.
  void open(std::string_view name);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  // The path opened (after the port mapping), "" when closed.
  const std::string& path() const { return path_; }

  // Whether the last open reached an ordinary file (not a device or a FIFO),
  // as long as no other open came after it.
  bool openedOrdinaryFile() const { return ordinaryFile_; }
  // Keeps a copy of the bytes written from now on, up to `limit` bytes (0:
  // none), so that a preview is drawn from what was sent and the printer is
  // never read back. Each open starts the copy anew.
  void keepWritten(size_t limit) {
    keepLimit_ = limit;
    kept_.clear();
  }
  const std::string& written() const { return kept_; }
  // More was written than the copy holds.
  bool writtenCut() const { return keptCut_; }

  // An RtError when the channel is closed or the write fails.
  void write(std::string_view bytes);
  void moveTo(int row, int col);
  static constexpr long kMaxMoveLines = 22 * 216;
  static constexpr int kMaxColumn = 272;

  int row() const { return row_; }
  int col() const { return col_; }
  void setPosition(int row, int col);

  // Switches, each giving back its previous state.
  bool setPrinterOutput(bool on);    // line output also to the printer
  bool setDeviceToPrinter(bool on);  // positioned output to the printer, not the screen
  bool printerOutput() const { return printerOutput_; }
  bool deviceToPrinter() const { return deviceToPrinter_; }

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
  // Where the counters are inside an ESC/P sequence.
  enum class Esc : uint8_t { None, Command, Params, Count, Data } esc_ = Esc::None;
  int escLeft_ = 0;         // parameter or count bytes still to come
  int bytesPerColumn_ = 1;  // of the announced graphics
  int countLow_ = 0;
  long dataLeft_ = 0;
};

// The printer device a port name stands for, or nullopt-like "" when the
// name is no port name.
std::string printerPortDevice(std::string_view name);

}  // namespace pos
