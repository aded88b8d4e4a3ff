// The printer channel captured to a temp file: bytes, counters, positioning.
#include "platform/printer/printer_channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "platform/printer/printer_output.h"
#include "platform/runtime/interrupt.h"
#include "support/forked_child.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `n` CR LF pairs; zero gives an empty string.
std::string crlf(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

// Whether the process is asleep (blocked in a call) within the seconds given.
bool sleepsWithin(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    stat >> pidText >> name >> state;
    if (state == "S") return true;
    usleep(10000);
  }
  return false;
}

class PrinterTest : public ToolkitFixture {
 protected:
  // Tests open `out.prn` by its relative name, but this reads `dir/out.prn`, so the fixture's
  // working folder must be `dir`.
  std::string out() { return slurp(dir + "/out.prn"); }
};

TEST_F(PrinterTest, AFileIsReplacedAndBytesGoOutExactly) {
  { std::ofstream(dir + "/out.prn") << "an old printout that is longer"; }
  printer.open("out.prn");
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  all += "\r\n\x1A\xFF";
  printer.write(all);
  EXPECT_EQ(out(), all);
  printer.close();
  printer.open("out.prn");  // reopening replaces again
  printer.write("x");
  printer.close();
  EXPECT_EQ(out(), "x");
}

// A preview is drawn from the bytes sent: the channel keeps them as far as
// asked, and tells an ordinary file from a device or a FIFO.
TEST_F(PrinterTest, KeepsTheBytesWrittenAndTellsAnOrdinaryFile) {
  // At most 5 bytes are kept, so the 7 bytes written leave "abcde" and mark the copy as cut. As
  // the last expectation shows, a limit of 0 keeps nothing from then on, and `written()` is then
  // empty.
  printer.keepWritten(5);
  printer.open("out.prn");
  EXPECT_TRUE(printer.openedOrdinaryFile());
  printer.write("abc");
  printer.write("defg");
  printer.close();
  EXPECT_EQ(printer.written(), "abcde");
  EXPECT_TRUE(printer.writtenCut());
  EXPECT_TRUE(printer.openedOrdinaryFile()) << "still known once closed";
  printer.open("/dev/null");
  EXPECT_FALSE(printer.openedOrdinaryFile());
  EXPECT_EQ(printer.written(), "") << "each open starts anew";
  printer.write("xy");
  EXPECT_EQ(printer.written(), "xy");
  EXPECT_FALSE(printer.writtenCut());
  printer.keepWritten(0);
  printer.write("z");
  EXPECT_EQ(printer.written(), "");
  printer.close();
}

TEST_F(PrinterTest, CountersFollowTheBytes) {
  // ESC L with a count of 0x15, 0x00 takes 21 data bytes: 19 of 0xFF and 2 NULs, none of which
  // moves the counters.
  const std::string graphics =
      "\x1BL\x15" + std::string(1, '\0') + std::string(19, '\xFF') + std::string(2, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    int row, col;
  } cases[] = {
      {"text", "abc", 0, 3},
      {"CR", "abc\r", 0, 0},
      {"CR LF", "ab\r\nc", 1, 1},
      {"LF alone keeps the column", "ab\n", 1, 2},
      {"form feed", "\r\n\r\nab\x0C", 0, 0},
      {"other control bytes", std::string("\x07\x0F\x12\x00", 4), 0, 0},
      {"line spacing and feed commands", "\x1B\x33\x02\x1BJ\x12\x1B\x32\x1B\x45", 0, 0},
      {"a barcode band: graphics data moves nothing", "AB" + graphics + graphics + "\r", 0, 0},
      {"graphics then text", "A" + graphics + "Z", 0, 2},
      {"graphics data holding CR, LF, FF and ESC",
       "\x1BK\x04" + std::string(1, '\0') + "\r\n\x0C\x1B" + "x", 0, 1},
      {"ESC * with 3 bytes a column",
       "\x1B*\x27\x02" + std::string(1, '\0') + std::string(6, '\r') + "y", 0, 1},
      {"a long barcode line",
       [&] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += graphics;
         // ESC J 0x12 feeds paper without counting a row, the blank moves to column 1, and CR
         // brings it back to 0.
         return s + "\x1BJ\x12 \r";
       }(),
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printer.setPosition(0, 0);
    // Each open replaces the file, so `out()` holds only this case's bytes, and the position set
    // just before stays in force.
    printer.open("out.prn");
    printer.write(c.bytes);
    EXPECT_EQ(printer.row(), c.row);
    EXPECT_EQ(printer.col(), c.col);
    EXPECT_EQ(out(), c.bytes);
  }
}

TEST_F(PrinterTest, PositioningRule) {
  struct Case {
    int fromRow, fromCol, row, col;
    std::string sent;
  } cases[] = {
      {11, 0, 11, 0, ""},
      {4, 0, 11, 0, crlf(7)},  // EJEK after a printout ending on row 4
      {0, 0, 11, 0, crlf(11)},
      {4, 6, 11, 6, crlf(7) + "      "},
      {14, 5, 11, 3, "\x0C\r" + crlf(11) + "   "},  // past row 11: the next page first
      {2, 3, 3, 5, "\r\n     "},
      {2, 3, 2, 7, "    "},
      {2, 7, 2, 3, "\r   "},  // back on the same row: a carriage return, then blanks
      {2, 7, 2, 0, "\r"},
      {5, 0, 0, 0, "\x0C\r"},
  };
  printer.open("out.prn");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromRow) + "," + std::to_string(c.fromCol) + " to " +
                 std::to_string(c.row) + "," + std::to_string(c.col));
    printer.open("out.prn");
    printer.setPosition(c.fromRow, c.fromCol);
    printer.moveTo(c.row, c.col);
    EXPECT_EQ(out(), c.sent);
    EXPECT_EQ(printer.row(), c.row);
    EXPECT_EQ(printer.col(), c.col);
  }
}

// Paper holds at most one 22-inch form at 1/216 inch a line in one move,
// and 272 columns; a row far down that real printing reached still moves.
TEST_F(PrinterTest, MovesBeyondThePaperAreRefusedAndSendNothing) {
  // The limit applies to the distance moved, not to the row reached: 100000 to 100001 sends one CR
  // LF. A backward move counts from 0 after the FF, so 9000 to kLines is allowed while 9000 to
  // kLines + 1 is not.
  constexpr int kLines = PrinterChannel::kMaxMoveLines, kCols = PrinterChannel::kMaxColumn;
  struct Case {
    int fromRow, row, col;
    bool refused;
  } cases[] = {
      {0, 600000000, 0, true},   {0, INT_MAX, 0, true},      {0, kLines + 1, 0, true},
      {0, 0, kCols + 1, true},   {0, 3, INT_MAX, true},      {9000, kLines + 1, 0, true},
      {0, kLines, kCols, false}, {100000, 100001, 5, false}, {9000, kLines, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromRow) + " to " + std::to_string(c.row) + "," +
                 std::to_string(c.col));
    printer.open("out.prn");
    printer.setPosition(c.fromRow, 0);
    if (c.refused) {
      try {
        printer.moveTo(c.row, c.col);
        ADD_FAILURE() << "moved";
      } catch (const RtError& e) {
        // A refused move throws an error naming the target row, sends nothing and leaves the row
        // where it was.
        EXPECT_NE(e.description.find("row " + std::to_string(c.row)), std::string::npos)
            << e.description;
      }
      EXPECT_EQ(out(), "");
      EXPECT_EQ(printer.row(), c.fromRow);
      continue;
    }
    printer.moveTo(c.row, c.col);
    const bool back = c.row < c.fromRow;
    // Worked for 9000 to kLines: FF, CR, then kLines CR LF pairs and no blanks for column 0.
    EXPECT_EQ(out(), (back ? "\x0C\r" : "") + crlf(back ? c.row : c.row - c.fromRow) +
                         std::string(size_t(c.col), ' '));
    EXPECT_EQ(printer.row(), c.row);
    EXPECT_EQ(printer.col(), c.col);
  }
}

// A quit signal ends printing after the write under way, which goes out
// whole; an open that blocks (a FIFO nobody reads) ends too.
TEST_F(PrinterTest, AQuitSignalEndsPrintingWithItsStatus) {
  test::ForkedChild writer([&](const test::ForkedChild::Channel&) {
    printer.open("out.prn");
    // The signal arrives before the write, yet the whole line still goes out, and the child then
    // exits with status 128 + SIGTERM.
    simulateQuitSignal(SIGTERM);
    printer.write("whole line\r\n");
    return 0;
  });
  EXPECT_EQ(writer.wait(), 128 + SIGTERM);
  EXPECT_EQ(out(), "whole line\r\n");

  // With no reader, opening the FIFO for writing blocks, so only SIGHUP can end this child.
  ASSERT_EQ(mkfifo("fifo.prn", 0600), 0);
  test::ForkedChild opener([&](const test::ForkedChild::Channel& ch) {
    catchQuitSignals();
    ch.ready();
    printer.open("fifo.prn");
    return 0;
  });
  ASSERT_TRUE(opener.awaitReady());
  ::kill(opener.pid(), SIGHUP);
  EXPECT_EQ(opener.wait(), 128 + SIGHUP);

  // A reader that stopped reading: the write under way is cut short.
  test::ForkedChild stuck([&](const test::ForkedChild::Channel& ch) {
    const int reader = ::open("fifo.prn", O_RDONLY | O_NONBLOCK);
    printer.open("fifo.prn");
    catchQuitSignals();
    ch.ready();
    // The reader never reads, so a 1 MiB write fills the pipe and blocks. `sleepsWithin` confirms
    // the child is blocked before SIGTERM is sent.
    printer.write(std::string(1 << 20, 'x'));
    return reader < 0 ? 2 : 0;
  });
  ASSERT_TRUE(stuck.awaitReady());
  EXPECT_TRUE(sleepsWithin(stuck.pid(), 30));
  ::kill(stuck.pid(), SIGTERM);
  for (int i = 0; i < 3000 && !stuck.finished(); ++i) usleep(10000);
  ASSERT_TRUE(stuck.finished()) << "still writing 30 s after the signal";
  EXPECT_EQ(stuck.wait(), 128 + SIGTERM);
}

TEST_F(PrinterTest, CountersSurviveClosingAndReopening) {
  printer.open("first.prn");
  printer.write("\r\n\r\n\r\nabcd");
  printer.close();
  // The row and column keep the values from the first file after it closes: three CR LF pairs and
  // four letters give 3, 4.
  EXPECT_EQ(printer.row(), 3);
  EXPECT_EQ(printer.col(), 4);
  printer.open("out.prn");
  printer.moveTo(11, 4);
  // Continuing from 3, 4 into the new file, reaching row 11, column 4 takes 8 CR LF pairs and 4
  // blanks.
  EXPECT_EQ(out(), crlf(8) + "    ");
  printer.setPosition(0, 0);
  printer.close();
  printer.open("out.prn");
  printer.moveTo(11, 0);  // a second page advance after the first: eleven lines
  EXPECT_EQ(out(), crlf(11));
}

TEST_F(PrinterTest, PortNamesGoToTheParallelDevices) {
  struct Case {
    const char* name;
    const char* device;
  } cases[] = {{"PRN", "/dev/lp0"},  {"lpt1", "/dev/lp0"}, {"LPT1:", "/dev/lp0"},
               {"Lpt2", "/dev/lp1"}, {"LPT3", "/dev/lp2"}, {"LPT4", ""},
               {"out.prn", ""},      {"prn.txt", ""}};
  // Port names match in any case and may end in a colon. PRN is LPT1, and LPT1 to LPT3 map to
  // /dev/lp0 to lp2. Any other name gives an empty string and is not a port.
  for (const auto& c : cases) EXPECT_EQ(printerPortDevice(c.name), c.device) << c.name;
}

TEST_F(PrinterTest, FailuresReachTheErrorHandlingAndAreNeverSuccess) {
  struct Case {
    const char* what;
    std::string name;
    bool failsAtOpen;
  } cases[] = {
      {"no such folder", "no/such/folder/out.prn", true},
      {"a folder", ".", true},
      {"disk full", "/dev/full", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.seen.clear();
    errors.takeDefault = false;
    bool ended = false;
    try {
      guarded(
          errors,
          [&] {
            printer.open(c.name);
            printer.write("\r\nline");
            return 0;
          },
          [] { return 0; });
    } catch (const RtError&) {
      ended = true;
    }
    EXPECT_TRUE(ended);
    // With `takeDefault` off, the failure is reported exactly once, as retryable and naming the
    // file, and the call still ends by throwing rather than returning success.
    ASSERT_EQ(errors.seen.size(), 1u);
    EXPECT_EQ(errors.seen[0].operation, c.failsAtOpen ? "open printer" : "write printer");
    EXPECT_NE(errors.seen[0].description.find(c.name), std::string::npos)
        << errors.seen[0].description;
    EXPECT_TRUE(errors.seen[0].canRetry);
    printer.close();
  }
}

TEST_F(PrinterTest, SwitchesRouteLineAndPositionedOutput) {
  printer.open("out.prn");
  screen.setCursor(0, 0);
  // Each switch returns its previous setting: printer output was off, screen echo on,
  // device-to-printer off.
  EXPECT_FALSE(setPrinterOutput(ctx, true));
  lineOutput(ctx, "both");
  EXPECT_TRUE(setScreenEcho(ctx, false));
  lineOutput(ctx, "printer only");
  lineOutputSameLine(ctx, "+");
  EXPECT_FALSE(setScreenEcho(ctx, true));
  EXPECT_TRUE(setPrinterOutput(ctx, false));
  lineOutput(ctx, "screen only");
  EXPECT_FALSE(setDeviceToPrinter(ctx, true));
  positionedOutput(ctx, 3, 2, "at 3,2");
  EXPECT_TRUE(setDeviceToPrinter(ctx, false));
  positionedOutput(ctx, 5, 1, "on screen");
  // `lineOutput` sends CR LF before its text and `lineOutputSameLine` sends none. The positioned
  // text goes from row 2, column 13 to row 3, column 2 as CR LF and two blanks, leaving the column
  // at 2 + 6 = 8.
  EXPECT_EQ(out(), "\r\nboth\r\nprinter only+\r\n  at 3,2");
  EXPECT_EQ(printer.row(), 3);
  EXPECT_EQ(printer.col(), 8);
  EXPECT_EQ(screen.rowText(1).substr(0, 4), "both");
  EXPECT_EQ(screen.rowText(2).substr(0, 11), "screen only");
  // Row 3 of the screen stays blank because that positioned output went to the printer.
  EXPECT_EQ(screen.rowText(3), std::string(80, ' '));
  EXPECT_EQ(screen.rowText(5).substr(1, 9), "on screen");
}

}  // namespace
}  // namespace pos::testing
