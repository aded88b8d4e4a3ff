/*
 * Replays AnsiWriter's output into TinyTerminal and compares the result cell by cell with the
 * Screen model. TinyTerminal is a minimal parser that keeps a 25 by 80 grid of Unicode glyphs,
 * each with the SGR string active when it was written. The writer works by difference: present()
 * sends only the cells, cursor shape and place that changed since the last frame, and invalidate()
 * forces a full redraw. The last case pins sgr() itself for the 16-colour, 8-colour and monochrome
 * modes.
 */
#include "platform/screen/ansi_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"

namespace pos {
namespace {

// Just enough of a terminal to replay the writer's bytes: cursor moves,
// SGR (kept as the whole sequence) and UTF-8 glyphs.
class TinyTerminal {
 public:
  struct Glyph {
    char32_t ch = U' ';
    std::string sgr;
  };

  // Every escape must be a CSI: ESC and '[', then parameters up to the first byte in 0x40..0x7E,
  // which ends the sequence.
  void feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = bytes[i];
      if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        const std::string params = bytes.substr(i + 2, j - i - 2);
        if (bytes[j] == 'H') {
          // H parameters are one-based row;col and are stored zero-based; stoi stops at the ';',
          // so the first call reads only the row.
          row = std::stoi(params) - 1;
          col = std::stoi(params.substr(params.find(';') + 1)) - 1;
        } else if (bytes[j] == 'm') {
          // The whole sequence is kept, so comparisons are made against the exact bytes sgr()
          // builds.
          sgr = bytes.substr(i, j - i + 1);
        }
        i = j + 1;
        continue;
      }
      ASSERT_GE(b, 0x20) << "raw control byte at " << i;
      ASSERT_NE(b, 0x7F);
      // The sequence length comes from the lead byte: below 0x80 one byte, below 0xE0 two, below
      // 0xF0 three, otherwise four.
      int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The mask keeps the lead byte's payload bits: for a length of 2 it is 0x3F>>1 = 0x1F.
      char32_t c = len == 1 ? b : b & (0x3F >> (len - 1));
      for (int k = 1; k < len; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
      i += len;
      ASSERT_TRUE(row >= 0 && row < 25 && col >= 0 && col < 80) << row << "," << col;
      // Each glyph advances the column and nothing wraps, so writing past column 79 fails the
      // range assertion.
      grid[row][col] = {c, sgr};
      ++col;
    }
  }

  Glyph grid[25][80];
  int row = -1, col = -1;
  std::string sgr;
};

class AnsiWriterTest : public ::testing::Test {
 protected:
  Settings settings;
  Screen screen{settings};
  StringSink sink;
  AnsiWriter writer{sink, ColorMode::Colors16};
  TinyTerminal term;

  // Presents and returns what was written.
  std::string present() {
    // The sink is cleared first, so the return holds only this frame's bytes.
    sink.bytes.clear();
    writer.present(screen);
    term.feed(sink.bytes);
    return sink.bytes;
  }
  void expectTerminalShowsScreen() {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        const Cell cell = screen.at(r, c);
        ASSERT_EQ(term.grid[r][c].ch, cp437::toUnicode(cell.ch)) << r << "," << c;
        ASSERT_EQ(term.grid[r][c].sgr, AnsiWriter::sgr(cell.attr, ColorMode::Colors16, cell.blink))
            << r << "," << c;
      }
  }
};

TEST_F(AnsiWriterTest, FirstFrameDrawsEveryCellAsUtf8WithoutControlBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // All 256 byte values, control bytes included, go across rows 5 to 8 in two attributes; the
  // terminal rejects raw control bytes, so each must arrive as a glyph.
  for (int r = 0; r < 3; ++r) screen.say(r + 5, 0, all.substr(r * 80, 80), 0x1E);
  screen.say(8, 0, all.substr(240), 0xF4);
  present();
  expectTerminalShowsScreen();
  const std::string bytes = present();
  EXPECT_EQ(bytes, "") << "an unchanged screen writes nothing";
}

TEST_F(AnsiWriterTest, OneChangedCellWritesAFewBytes) {
  present();
  screen.at(12, 40) = Cell{0xCD, 0x07};
  const std::string bytes = present();
  // Zero-based cell 12,40 is addressed as 13;41, followed by the UTF-8 of the changed glyph; rfind
  // at position 0 checks the prefix.
  EXPECT_EQ(bytes.rfind("\x1b[13;41H\xe2\x95\x90", 0), 0u) << bytes;
  EXPECT_LE(bytes.size(), 30u);
  expectTerminalShowsScreen();
}

TEST_F(AnsiWriterTest, RandomChangesAlwaysLeaveTheTerminalShowingTheModel) {
  std::mt19937 rng(437);
  present();
  for (int frame = 0; frame < 40; ++frame) {
    // Every fifth frame makes 600 changes and the others 0 to 11, mixing large and small
    // differences; attributes are 0, 0x31 or 0x62.
    const int changes = frame % 5 == 0 ? 600 : static_cast<int>(rng() % 12);
    for (int k = 0; k < changes; ++k) {
      const int r = static_cast<int>(rng() % 25), c = static_cast<int>(rng() % 80);
      screen.at(r, c) = Cell{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() % 3 * 0x31),
                             static_cast<uint8_t>(rng() % 2)};
    }
    screen.setCursor(static_cast<int>(rng() % 25), static_cast<int>(rng() % 80));
    present();
    ASSERT_NO_FATAL_FAILURE(expectTerminalShowsScreen()) << "frame " << frame;
    ASSERT_EQ(term.row, screen.row());
    ASSERT_EQ(term.col, screen.col());
  }
}

TEST_F(AnsiWriterTest, InvalidateRedrawsEverything) {
  present();
  writer.invalidate();
  // The terminal is wiped too, so only a full redraw after invalidate can pass the check.
  term = TinyTerminal{};
  present();
  expectTerminalShowsScreen();
}

TEST_F(AnsiWriterTest, CursorShapeAndPlace) {
  present();
  screen.setCursorShape(0);
  EXPECT_EQ(present(), "\x1b[?25l");
  screen.setCursor(3, 4);
  EXPECT_EQ(present(), "") << "a hidden cursor is not moved";
  screen.setCursorShape(3);
  // Shapes 3 and 1 select different cursor styles; showing the cursor again also sends its place,
  // which changed while it was hidden.
  EXPECT_EQ(present(), "\x1b[2 q\x1b[?25h\x1b[4;5H");
  screen.setCursorShape(1);
  EXPECT_EQ(present(), "\x1b[4 q\x1b[?25h\x1b[4;5H");
  screen.setCursor(24, 79);
  EXPECT_EQ(present(), "\x1b[25;80H");
}

TEST(AnsiSgr, SwapsColourOrderAndMapsBrightBlinkAndMonochrome) {
  const struct {
    uint8_t attr;
    ColorMode mode;
    const char* sgr;
    bool blink = false;
  } cases[] = {
      {0x07, ColorMode::Colors16, "\x1b[0;37;40m"},
      {0x14, ColorMode::Colors16, "\x1b[0;31;44m"},  // PC red on blue
      {0x41, ColorMode::Colors16, "\x1b[0;34;41m"},  // PC blue on red
      {0x36, ColorMode::Colors16, "\x1b[0;33;46m"},  // brown on cyan
      {0x1E, ColorMode::Colors16, "\x1b[0;93;44m"},  // yellow on blue
      {0x1E, ColorMode::Colors8, "\x1b[0;1;33;44m"},
      {0x74, ColorMode::Colors16, "\x1b[0;31;47;5m", true},  // "R*/w"
      {0x8F, ColorMode::Colors16, "\x1b[0;97;100m"},  // "w+/8": dark grey, no blinking
      {0xC1, ColorMode::Colors16, "\x1b[0;34;101m"},  // bright red background
      {0x8F, ColorMode::Colors8, "\x1b[0;1;37;40m"},  // the nearest of 8
      {0x70, ColorMode::Monochrome, "\x1b[0;7m"},
      {0x07, ColorMode::Monochrome, "\x1b[0m"},
      {0x01, ColorMode::Monochrome, "\x1b[0;4m"},
      {0x0F, ColorMode::Monochrome, "\x1b[0;1m"},
      {0x74, ColorMode::Monochrome, "\x1b[0;5;7m", true},
  };
  // The attribute's low nibble is the foreground and its high nibble the background, in PC colour
  // order, which sgr() maps to ANSI order: 0x14 gives 31 on 44.
  for (const auto& c : cases)
    EXPECT_EQ(AnsiWriter::sgr(c.attr, c.mode, c.blink), c.sgr) << std::hex << int(c.attr);
}

}  // namespace
}  // namespace pos
