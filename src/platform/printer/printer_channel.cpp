/*
 * Writes bytes to a printer port or output file and keeps a model of the print head's row and
 * column. Positioned output can then be turned into carriage returns, line feeds, form feeds and
 * blanks. Each byte that reaches the port runs through a small ESC/P state machine, so escape
 * parameters and graphics data do not move the modelled column. moveTo builds the motion bytes and
 * sends them through write, which updates the model.
 */
#include "platform/printer/printer_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/os/file_system.h"
#include "platform/os/output_guard.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"

namespace pos {

namespace {

constexpr unsigned char kCR = 0x0D, kLF = 0x0A, kFF = 0x0C, kESC = 0x1B;

// ESC/P commands with parameter bytes, and how many; others take none.
int escParams(unsigned char cmd) {
  constexpr std::string_view kTwo = "$\\", kOne = "3AJjQl!-WUSxkpCRtrwaN+feIqisXc/b";
  if (cmd != 0 && kTwo.find(char(cmd)) != std::string_view::npos) return 2;
  if (cmd != 0 && kOne.find(char(cmd)) != std::string_view::npos) return 1;
  return 0;
}

// Moves go out in pieces of this size, so a long one needs no more memory
// than a short one.
constexpr size_t kMovePiece = 4096;

}  // namespace

// The match ignores case and drops one trailing colon: "lpt2:" becomes LPT2 and maps to /dev/lp1.
// An empty result means the name is not a port, and open then uses it as a path.
std::string printerPortDevice(std::string_view name) {
  std::string n;
  for (char c : name) n += char(std::toupper(static_cast<unsigned char>(c)));
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "PRN" || n == "LPT1") return "/dev/lp0";
  if (n == "LPT2") return "/dev/lp1";
  if (n == "LPT3") return "/dev/lp2";
  return {};
}

PrinterChannel::~PrinterChannel() { close(); }

void PrinterChannel::open(std::string_view name) {
  close();
  std::string path = printerPortDevice(name);
  if (path.empty()) path = slashPath(name);
  // A quit signal while the open blocks (a FIFO without a reader) ends
  // the wait as it ends other waits.
  workStarts();
  ordinaryFile_ = false;
  OutputFile out = openOutputFile(path);
  if (out.fd < 0) {
    throw RtError("Cannot open the printer \"" + std::string(name) + "\": " + out.why,
                  "open printer", std::string(name), !out.refused);
  }
  fd_ = out.fd;
  struct stat st {};
  ordinaryFile_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  kept_.clear();
  keptCut_ = false;
  name_ = std::string(name);
  path_ = std::move(path);
}

void PrinterChannel::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

void PrinterChannel::write(std::string_view bytes) {
  if (fd_ < 0) throw RtError("The printer is not open", "write printer", {}, false, true);
  size_t done = 0;
  auto advanceDone = [&] {
    // Before an exception or a quit leaves, only the bytes the port accepted are fed to the
    // position model, so row and column match what reached the printer.
    for (size_t i = 0; i < done; ++i) advance(static_cast<unsigned char>(bytes[i]));
  };
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
    } else if (!(n < 0 && errno == EINTR)) {
      advanceDone();
      throw RtError(
          "Cannot write to the printer \"" + name_ + "\": " + std::strerror(n < 0 ? errno : EIO),
          "write printer", name_, true, true);
    }
    // A reader that stopped reading must not keep a quit signal waiting.
    if (done < bytes.size() && pendingQuitSignal()) {
      advanceDone();
      actOnQuitSignal();
    }
  }
  // After a complete write, each byte is advanced here once; the early exits above advance only
  // what went out.
  for (unsigned char b : bytes) advance(b);
  if (keepLimit_ > 0) {
    // A copy of the output is kept up to keepLimit_ bytes. For example, with a limit of 100, 90
    // bytes already kept and 20 new ones, 10 are kept and keptCut_ is set.
    const size_t room = keepLimit_ - kept_.size();
    kept_.append(bytes.substr(0, room));
    keptCut_ = keptCut_ || bytes.size() > room;
  }
  workTick();
}

void PrinterChannel::advance(unsigned char b) {
  switch (esc_) {
    case Esc::None:
      break;
    case Esc::Command:
      esc_ = Esc::None;
      if (b == 'K' || b == 'L' || b == 'Y' || b == 'Z' || b == '^') {
        bytesPerColumn_ = b == '^' ? 2 : 1;
        esc_ = Esc::Count, escLeft_ = 2;
      } else if (b == '*') {
        esc_ = Esc::Params, escLeft_ = -1;  // the mode byte, then the count
      } else if (int n = escParams(b)) {
        esc_ = Esc::Params, escLeft_ = n;
      }
      return;
    case Esc::Params:
      if (escLeft_ == -1) {  // ESC * mode: 24-pin modes take 3 or 6 bytes a column
        bytesPerColumn_ = b >= 64 ? 6 : b >= 32 ? 3 : 1;
        esc_ = Esc::Count, escLeft_ = 2;
      } else if (--escLeft_ == 0) {
        esc_ = Esc::None;
      }
      return;
    case Esc::Count:
      if (escLeft_ == 2) {
        countLow_ = b, escLeft_ = 1;
      } else {
        // The count comes low byte first. Low 0x10 and high 0x01 give 272 columns; at 3 bytes a
        // column for a 24-pin mode, that is 816 data bytes to skip.
        dataLeft_ = long(countLow_ + 256 * b) * bytesPerColumn_;
        esc_ = dataLeft_ > 0 ? Esc::Data : Esc::None;
      }
      return;
    case Esc::Data:
      if (--dataLeft_ == 0) esc_ = Esc::None;
      return;
  }
  if (b == kESC) {
    esc_ = Esc::Command;
  } else if (b == kCR) {
    col_ = 0;
  } else if (b == kLF) {
    ++row_;
  } else if (b == kFF) {
    row_ = 0, col_ = 0;
  } else if (b >= 0x20 && b != 0x7F) {
    ++col_;
  }
}

void PrinterChannel::moveTo(int row, int col) {
  if (col < 0) col = 0;
  if (row < 0) row = 0;
  const bool back = row < row_;
  // Moving back goes through a form feed, which the model treats as a return to row 0, so the
  // number of line feeds is then the target row itself.
  const long lines = back ? row : long(row) - row_;
  if (lines > kMaxMoveLines || col > kMaxColumn) {
    throw RtError("The printer cannot move to row " + std::to_string(row) + ", column " +
                      std::to_string(col) + ": more than paper holds (at most " +
                      std::to_string(kMaxMoveLines) + " lines down in one move, column " +
                      std::to_string(kMaxColumn) + ")",
                  "move printer", name_);
  }
  std::string out;
  auto send = [&](std::string_view piece, long times) {
    for (long i = 0; i < times; ++i) {
      if (out.size() + piece.size() > kMovePiece) write(out), out.clear();
      out += piece;
    }
  };
  if (row == row_) {
    if (col < col_) out += "\r";
    // On the same row, a target to the left needs a carriage return and then col blanks from
    // column 0; a target to the right needs only the difference.
    send(" ", col < col_ ? col : col - col_);
  } else {
    if (back) out += "\x0C\r";
    send("\r\n", lines);
    send(" ", col);
  }
  if (!out.empty()) write(out);
  row_ = row, col_ = col;
}

void PrinterChannel::setPosition(int row, int col) {
  row_ = row, col_ = col;
  // Dropping any half-read escape sequence means the next byte counts as ordinary text.
  esc_ = Esc::None;
}

bool PrinterChannel::setPrinterOutput(bool on) {
  const bool was = printerOutput_;
  printerOutput_ = on;
  return was;
}

bool PrinterChannel::setDeviceToPrinter(bool on) {
  const bool was = deviceToPrinter_;
  deviceToPrinter_ = on;
  return was;
}

}  // namespace pos
