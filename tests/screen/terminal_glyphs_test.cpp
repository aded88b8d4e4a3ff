// Code page 437 for terminals without UTF-8: line and block characters in
// the terminal's alternate set as its terminfo entry lists it, everything
// else as one ASCII character.
#include "platform/screen/terminal_glyphs.h"

#include <gtest/gtest.h>

#include "platform/screen/ansi_writer.h"
#include "platform/screen/screen.h"

namespace pos::testing {
namespace {

// xterm's entry: the VT100 letters, as themselves, no double lines.
constexpr char kXtermAcsc[] = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(TerminalGlyphs, EveryByteIsOneColumnOfAsciiOrOfTheAlternateSet) {
  for (const char* acsc : {kXtermAcsc, ""}) {
    const GlyphTable t = glyphTableFor(acsc, "\x1b(0", "\x1b(B");
    for (int b = 0; b < 256; ++b) {
      const char c = t.text[size_t(b)];
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b << " with acsc \"" << acsc << "\"";
      if (!*acsc) {
        EXPECT_FALSE(t.alternate[size_t(b)]) << b;
      }
    }
    for (int b = 0x20; b < 0x7F; ++b) {
      EXPECT_EQ(t.text[size_t(b)], char(b));
      EXPECT_FALSE(t.alternate[size_t(b)]);
    }
  }
}

TEST(TerminalGlyphs, FramesShadesAndLettersStandForWhatTheyLookLike) {
  struct Case {
    unsigned char byte;
    char xterm;  // with xterm's acsc, in the alternate set when `alt`
    bool alt;
    char plain;  // without an alternate set
  };
  const Case cases[] = {
      // the standard frame D5 CD B8 B3 BE CD D4 B3 and the separators
      {0xD5, 'l', true, '+'}, {0xCD, 'q', true, '='}, {0xB8, 'k', true, '+'},
      {0xB3, 'x', true, '|'}, {0xBE, 'j', true, '+'}, {0xD4, 'm', true, '+'},
      {0xC6, 't', true, '+'}, {0xB5, 'u', true, '+'}, {0xC9, 'l', true, '+'},
      {0xBA, 'x', true, '|'}, {0xC5, 'n', true, '+'},
      {0xB0, 'a', true, '#'}, {0xB1, 'a', true, '#'}, {0xDB, '#', false, '#'},
      {0xFA, '~', true, '.'}, {0xF8, 'f', true, 'o'}, {0xF1, 'g', true, '+'},
      {0x9A, 'U', false, 'U'}, {0x82, 'e', false, 'e'}, {0xA4, 'n', false, 'n'},
      {0x10, '>', false, '>'}, {0x11, '<', false, '<'}, {0x00, ' ', false, ' '},
      {0xFF, ' ', false, ' '}, {0x7F, '^', false, '^'},
  };
  const GlyphTable xterm = glyphTableFor(kXtermAcsc, "\x1b(0", "\x1b(B");
  const GlyphTable plain = glyphTableFor("", "", "");
  for (const Case& c : cases) {
    EXPECT_EQ(xterm.text[c.byte], c.xterm) << std::hex << int(c.byte);
    EXPECT_EQ(xterm.alternate[c.byte], c.alt) << std::hex << int(c.byte);
    EXPECT_EQ(plain.text[c.byte], c.plain) << std::hex << int(c.byte);
  }
}

TEST(TerminalGlyphs, TheTerminalsOwnBytesAndDoubleLinesWhereItListsThem) {
  // A terminal that sends its own byte for the corner and lists the double lines.
  const GlyphTable t = glyphTableFor("lZqqxxRrYy0O", "\x0e", "\x0f");
  EXPECT_EQ(t.text[0xDA], 'Z');  // ┌
  EXPECT_EQ(t.text[0xCD], 'r');  // ═ by its double letter
  EXPECT_EQ(t.text[0xBA], 'y');  // ║
  EXPECT_EQ(t.text[0xC4], 'q');  // ─
  EXPECT_EQ(t.text[0xDB], 'O');  // █
  EXPECT_EQ(t.text[0xBF], '+');  // ┐ not listed: ASCII
  EXPECT_FALSE(t.alternate[0xBF]);
}

TEST(TerminalGlyphs, AFrameIsWrittenInAsciiAndEndsOutsideTheAlternateSet) {
  Settings settings;
  Screen screen{settings};
  screen.box(2, 10, 6, 40, "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3 ");
  screen.say(4, 12, "Harga \x9A");
  StringSink sink;
  AnsiWriter writer{sink, ColorMode::Colors16};
  const GlyphTable t = glyphTableFor(kXtermAcsc, "\x1b(0", "\x1b(B");
  writer.setGlyphs(&t);
  writer.present(screen);
  const std::string& bytes = sink.bytes;
  for (unsigned char c : bytes) ASSERT_LT(c, 0x80);
  EXPECT_NE(bytes.find("\x1b(0lqqq"), std::string::npos);
  EXPECT_NE(bytes.find("Harga U"), std::string::npos);
  EXPECT_LT(bytes.rfind("\x1b(0"), bytes.rfind("\x1b(B"));
}

TEST(TerminalGlyphs, AShiftedSetIsNamedBeforeEachWholeFrame) {
  // screen and tmux: SO/SI, with G1 made the line-drawing set by enacs.
  Settings settings;
  Screen screen{settings};
  screen.say(0, 0, "\xC4\xC4");
  StringSink sink;
  AnsiWriter writer{sink, ColorMode::Colors16};
  const GlyphTable t = glyphTableFor("qqxx", "\x0e", "\x0f", "\x1b(B\x1b)0");
  writer.setGlyphs(&t);
  writer.present(screen);
  EXPECT_EQ(sink.bytes.find("\x1b(B\x1b)0"), 0u);
  EXPECT_NE(sink.bytes.find("\x0eqq\x0f"), std::string::npos);
  sink.bytes.clear();
  screen.say(1, 0, "\xB3");
  writer.present(screen);
  EXPECT_EQ(sink.bytes.find("\x1b)0"), std::string::npos) << "only before a whole frame";
  EXPECT_NE(sink.bytes.find("\x0ex\x0f"), std::string::npos);
}

}  // namespace
}  // namespace pos::testing
