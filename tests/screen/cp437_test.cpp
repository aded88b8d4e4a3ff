/*
 * Tests the code page 437 helpers: toUnicode maps each byte to a displayable code point,
 * fromUnicode maps a code point back to its byte or returns -1, and utf8 encodes a byte's glyph as
 * UTF-8 text.
 */
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace pos {
namespace {

TEST(Cp437, EveryByteWithItsOwnGlyphRoundTrips) {
  std::set<char32_t> seen;
  // Byte 0 is skipped because it shows as a blank, the same glyph as 0x20, and only 0x20 maps back
  // from a space.
  for (int b = 1; b < 256; ++b) {
    const char32_t u = cp437::toUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "glyph used twice, byte " << b;
    EXPECT_EQ(cp437::fromUnicode(u), b) << "byte " << b;
    // No byte may display as a C0 control code or as DEL.
    EXPECT_GE(u, 0x20u) << "byte " << b << " shows as a control code";
    EXPECT_NE(u, 0x7Fu);
  }
  EXPECT_EQ(cp437::toUnicode(0x00), U' ');  // shows blank, and a typed blank is 0x20
  EXPECT_EQ(cp437::fromUnicode(U' '), 0x20);
}

TEST(Cp437, PinnedGlyphs) {
  const struct {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x01, U'☺'}, {0x11, U'◄'},      {0x10, U'►'}, {0x1B, U'←'}, {0x1A, U'→'}, {0x18, U'↑'},
      {0x7F, U'⌂'}, {0xB0, U'░'},      {0xB3, U'│'}, {0xC6, U'╞'}, {0xB5, U'╡'}, {0xCD, U'═'},
      {0xD5, U'╒'}, {0xB8, U'╕'},      {0xBE, U'╛'}, {0xD4, U'╘'}, {0xDB, U'█'}, {0xFE, U'■'},
      {0xE1, U'ß'}, {0xE6, U'µ'},      {0xED, U'φ'}, {0xEE, U'ε'}, {0xF9, U'∙'}, {0xFA, U'·'},
      {0x80, U'Ç'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp437::toUnicode(c.byte), c.glyph) << std::hex << int(c.byte);
  EXPECT_EQ(cp437::utf8(0xCD), "\u2550");
  EXPECT_EQ(cp437::utf8('A'), "A");
  EXPECT_EQ(cp437::utf8(0xFF), "\u00A0");
}

TEST(Cp437, TypedCharactersMapBackOrAreRefused) {
  // Some characters without a byte of their own, such as β and μ, map to a pinned byte with a
  // similar glyph; unlisted characters and control codes give -1.
  EXPECT_EQ(cp437::fromUnicode(U'é'), 0x82);
  EXPECT_EQ(cp437::fromUnicode(U'β'), 0xE1);  // other readings of pinned bytes
  EXPECT_EQ(cp437::fromUnicode(U'μ'), 0xE6);
  EXPECT_EQ(cp437::fromUnicode(U'€'), -1);
  EXPECT_EQ(cp437::fromUnicode(U'ő'), -1);
  EXPECT_EQ(cp437::fromUnicode(U'\u4E2D'), -1);
  EXPECT_EQ(cp437::fromUnicode(U'\x7F'), -1);
  EXPECT_EQ(cp437::fromUnicode(U'\x1B'), -1);
}

}  // namespace
}  // namespace pos
