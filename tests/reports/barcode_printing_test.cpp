#include "reports/barcode_printing.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/printer/printer_channel.h"
#include "platform/runtime/error.h"
#include "reports/barcode_stream.h"
#include "reports/paper_advance.h"
#include "support/forked_child.h"
#include "support/toolkit_fixture.h"

namespace pos {
namespace {

using Bytes = std::vector<uint8_t>;

class BarcodePrinting : public testing::ToolkitFixture {
 protected:
  Bytes printed(const std::string& file = "prn.out") {
    std::ifstream in(dir + "/" + file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Value call(const std::string& name, const Args& a = {}) { return routines.call(ctx, name, a); }
  // As the program calls: an error goes to the general error handling.
  Value guardedCall(const std::string& name, const Args& a = {}) {
    return guarded(
        errors, [&] { return call(name, a); }, [] { return Value(); });
  }
};

TEST_F(BarcodePrinting, SendsTheStreamThroughTheChannelOnly) {
  printer.open("prn.out");
  const std::string before = screenText();
  printer.setPrinterOutput(false);
  ctx.settings.consoleOutput = true;
  struct Case {
    Args args;
    std::string text;
    int height;
    bool withText;
  } cases[] = {
      {{Value("*123*")}, "*123*", 8, true},  // defaults
      {{Value("abc-12"), Value(4)}, "ABC-12", 4, true},
      {{Value("*1*"), Value(0), Value(false)}, "*1*", 0, false},
      {{Value("X"), Value(-4), Value(true)}, "X", -4, true},
      {{Value(""), Value(2)}, "", 2, true},
      {{Value("#1"), Value(), Value()}, "#1", 8, true},  // NIL arguments take the defaults
  };
  Bytes expected;
  for (const auto& c : cases) {
    call("BARCODE", c.args);
    const auto b = barcodeBytes(c.text, c.height, c.withText);
    expected.insert(expected.end(), b->begin(), b->end());
    EXPECT_FALSE(printer.printerOutput());  // the caller's settings back
    EXPECT_TRUE(ctx.settings.consoleOutput);
  }
  printer.close();
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(screenText(), before);  // not a byte on the screen
}

// The channel counts what BARCODE sends as it counts any bytes: the three
// CR LF move it down, the graphics and their feeds do not, the text line
// leaves the column after the text.
TEST_F(BarcodePrinting, CountersAfterABarcode) {
  printer.open("prn.out");
  printer.setPosition(4, 7);
  call("BARCODE", {Value("*12345*"), Value(8)});
  EXPECT_EQ(printer.row(), 7);
  EXPECT_EQ(printer.col(), barcodeIndent(7) + 7);
  call("BARCODE", {Value("*1*"), Value(2), Value(false)});
  EXPECT_EQ(printer.row(), 9);
  EXPECT_EQ(printer.col(), 0);
}

TEST_F(BarcodePrinting, WithoutAnOpenChannelNothingIsSentAnywhere) {
  const std::string before = screenText();
  guardedCall("BARCODE", {Value("*1*")});
  ASSERT_EQ(errors.seen.size(), 1u);
  EXPECT_EQ(errors.seen[0].description, "The printer is not open");
  EXPECT_TRUE(errors.seen[0].canDefault);
  EXPECT_EQ(screenText(), before);
  ctx.printer = nullptr;
  guardedCall("BARCODE", {Value("*1*")});
  EXPECT_EQ(errors.seen.size(), 2u);
  EXPECT_EQ(screenText(), before);
}

// An odd height ends the program: run in a child whose standard error is a file.
TEST_F(BarcodePrinting, OddHeightShowsTheMessageAndEndsTheProgram) {
  for (const auto& height : {Value(3), Value(-1), Value(2.5)}) {
    SCOPED_TRACE(toLiteral(height));
    printer.open("prn.out");
    const std::string errFile = dir + "/stderr.txt";
    std::string shown;
    test::ForkedChild child([&](const test::ForkedChild::Channel&) {
      const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      addExitHook([&] {
        shown = screenText();  // the screen as the terminal's restore finds it
        const std::string s = row(shown, 1) + "|" + row(shown, 2) + "\n";
        (void)!::write(2, s.data(), s.size());
      });
      call("BARCODE", {Value("*1*"), height});
      return 0;
    });
    EXPECT_EQ(child.wait(), 1);
    std::ifstream in(errFile);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line1 = kOddHeightMessage[0], line2 = kOddHeightMessage[1];
    const std::string pad1 = line1 + std::string(80 - line1.size(), ' ');
    const std::string pad2 = line2 + std::string(80 - line2.size(), ' ');
    // The exit hooks (terminal restore) ran first, with the lines on rows 1 and 2; then the lines.
    EXPECT_EQ(err, pad1 + "|" + pad2 + "\n" + line1 + "\n" + line2 + "\n");
    printer.close();
    EXPECT_TRUE(printed().empty());  // no printer byte
  }
}

class PaperAdvance : public BarcodePrinting {
 protected:
  PaperAdvance() { ctx.vars.declarePublic("PRNT", Value("prn.out")); }
};

Bytes crlf(int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.insert(b.end(), {0x0D, 0x0A});
  return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(PaperAdvance, FromWhereEarlierPrintingLeftTheCounters) {
  struct Case {
    int row, col;
    Bytes sent;
  } cases[] = {
      {0, 0, crlf(11)},
      {4, 0, crlf(7)},
      {10, 3, crlf(1) + Bytes(3, ' ')},
      {11, 0, {}},
      {11, 9, {}},
      {12, 0, Bytes{0x0C, 0x0D} + crlf(11)},
      {40, 5, Bytes{0x0C, 0x0D} + crlf(11) + Bytes(5, ' ')},
  };
  keys.bind(key::F9, "EJEK");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    printer.setPosition(c.row, c.col);
    call("EJEK", {Value("X"), Value(1), Value("")});
    EXPECT_EQ(printed(), c.sent);  // the file replaced, not appended to
    EXPECT_EQ(printer.row(), 0);
    EXPECT_EQ(printer.col(), 0);
    EXPECT_FALSE(printer.isOpen());
    EXPECT_FALSE(printer.printerOutput());
    EXPECT_FALSE(printer.deviceToPrinter());
    EXPECT_TRUE(ctx.settings.consoleOutput);
    EXPECT_EQ(keys.binding(key::F9), "EJEK");
  }
}

TEST_F(PaperAdvance, TwiceInARowAndAfterABarcode) {
  call("EJEK");
  call("EJEK");
  EXPECT_EQ(printed(), crlf(11));
  // A barcode printed on the channel, then EJEK: only the CR LF are counted,
  // so no blanks stand in for the graphics bytes.
  printer.open("label.out");
  call("BARCODE", {Value("*12*"), Value(2), Value(false)});
  printer.close();
  EXPECT_EQ(printer.row(), 2);
  EXPECT_EQ(printer.col(), 0);
  call("EJEK");
  EXPECT_EQ(printed(), crlf(9));
}

TEST_F(PaperAdvance, APrinterThatCannotBeOpenedGivesTheScreenBack) {
  ctx.vars.assign("PRNT", Value("no/such/folder/prn"));
  keys.bind(key::F9, "EJEK");
  EXPECT_THROW(call("EJEK"), RtError);
  EXPECT_FALSE(printer.deviceToPrinter());
  EXPECT_FALSE(printer.printerOutput());
  EXPECT_TRUE(ctx.settings.consoleOutput);
  EXPECT_FALSE(keys.binding(key::F9));  // only a normal end binds it again
}

}  // namespace
}  // namespace pos
