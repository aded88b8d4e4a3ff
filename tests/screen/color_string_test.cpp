/*
 * Checks parseColor, which reads a "standard,enhanced" colour string into two attribute bytes and
 * two blink flags and returns false when a part is unreadable. The table covers letters, numbers,
 * the + and * flags, spacing, missing parts and failures, and the second test checks that
 * Screen::setColor keeps the string verbatim while applying the parsed attributes.
 */
#include <gtest/gtest.h>

#include "platform/screen/screen.h"

namespace pos {
namespace {

// One row of the table; the blink fields default to false, so most cases leave them out.
struct ColorCase {
  const char* text;
  bool ok;
  int standard;
  int enhanced;
  bool standardBlinks = false;
  bool enhancedBlinks = false;
};

TEST(ColorString, ParsesPairsLettersNumbersAndFlags) {
  // Worked examples: "gr+/n" gives 0x0E, with the foreground in the low nibble and the background
  // in the high one, and "w+/r" gives 0x4F. A * sets a blink flag instead of bit 7, so "w+/8" is
  // 0x8F with no blinking.
  const ColorCase cases[] = {
      {"W/N,N/W", true, 0x07, 0x70},
      {"w/n", true, 0x07, 0x70},  // enhanced defaults when absent
      {"/w", true, 0x70, 0x70},
      {"R*/w", true, 0x74, 0x70, true},  // blinking is no colour
      {"gr+/n", true, 0x0E, 0x70},
      {"GR+/1", true, 0x1E, 0x70},
      {"Gr+/n", true, 0x0E, 0x70},
      {"bg+/n", true, 0x0B, 0x70},
      {"R/N", true, 0x04, 0x70},
      {"w+/1", true, 0x1F, 0x70},
      {"w+/r", true, 0x4F, 0x70},
      {"w+/8", true, 0x8F, 0x70},  // background 8, dark grey: no blinking
      {"3/n", true, 0x03, 0x70},
      {"n/3,n/w", true, 0x30, 0x70},
      {"b/g,rb/bg", true, 0x21, 0x35},
      {"W+*/B", true, 0x1F, 0x70, true},
      {"n/w,R*/w", true, 0x70, 0x74, false, true},
      {"15/0", true, 0x0F, 0x70},
      {"7/1,W/N,R/G", true, 0x17, 0x07},  // a third pair is ignored
      {"w", true, 0x07, 0x70},            // no slash: black background
      {" gr+ / b ", true, 0x1E, 0x70},
      {",n/w", true, 0x07, 0x70},
      {"", true, 0x07, 0x70},
      {"i", true, 0x70, 0x70},
      {"u/n", true, 0x01, 0x70},
      {"x/b", true, 0x11, 0x70},
      // an unreadable part keeps its default, the other part still counts
      {"q/n,n/r", false, 0x07, 0x40},
      {"w/n,16/0", false, 0x07, 0x70},
      {"w/n/b", false, 0x07, 0x70},
      {"1w/n", false, 0x07, 0x70},
  };
  for (const ColorCase& c : cases) {
    // Outputs start at zero, so every case proves the parser itself writes the defaults 0x07 and
    // 0x70, even when it returns false.
    uint8_t standard = 0, enhanced = 0;
    bool standardBlinks = false, enhancedBlinks = false;
    EXPECT_EQ(parseColor(c.text, standard, enhanced, &standardBlinks, &enhancedBlinks), c.ok)
        << '"' << c.text << '"';
    EXPECT_EQ(standard, c.standard) << '"' << c.text << '"';
    EXPECT_EQ(enhanced, c.enhanced) << '"' << c.text << '"';
    EXPECT_EQ(standardBlinks, c.standardBlinks) << '"' << c.text << '"';
    EXPECT_EQ(enhancedBlinks, c.enhancedBlinks) << '"' << c.text << '"';
  }
}

TEST(ColorString, ScreenKeepsTheStringAsGiven) {
  Settings settings;
  Screen screen(settings);
  // Spaces and mixed case are kept in color(), and setting the saved string again restores both
  // the attributes and the blink state.
  screen.setColor("gr+/n, N/W ");
  EXPECT_EQ(screen.color(), "gr+/n, N/W ");
  EXPECT_EQ(screen.standardAttr(), 0x0E);
  EXPECT_EQ(screen.enhancedAttr(), 0x70);
  const std::string saved = screen.color();
  screen.setColor("R*/w");
  EXPECT_EQ(screen.standardAttr(), 0x74);
  EXPECT_TRUE(screen.standardBlinks());
  screen.setColor(saved);
  EXPECT_EQ(screen.standardAttr(), 0x0E);
  EXPECT_FALSE(screen.standardBlinks());
}

}  // namespace
}  // namespace pos
