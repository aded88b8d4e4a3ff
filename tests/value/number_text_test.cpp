/*
 * Tests two ways of turning a double into text. strNumber right-aligns the number in a given width
 * with a given count of decimals and rounds half away from zero. It fills the width with asterisks
 * when the result does not fit. numberText writes the number with no padding, exponent or trailing
 * zeros, turning binary noise such as 0.1 + 0.2 into 0.3.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/value/picture.h"

namespace pos {
namespace {

TEST(StrNumber, RightAlignedRoundedOrAsterisks) {
  struct Case {
    double n;
    int width;
    int decimals;
    const char* text;
  };
  // The sign takes a column, so -123 fits in four but -1234 does not. Rounding can push a value
  // past the width, as 9.999 becomes 10.00, five characters. A negative value that rounds to zero
  // loses its sign, NaN fills with asterisks, and width 0 gives the empty string.
  const Case cases[] = {
      {12, 10, 0, "        12"},
      {2.5, 3, 0, "  3"},
      {-2.5, 3, 0, " -3"},
      {12.5, 6, 2, " 12.50"},
      {-123, 4, 0, "-123"},
      {-1234, 4, 0, "****"},
      {12345, 4, 0, "****"},
      {0.999, 4, 2, "1.00"},
      {9.999, 4, 2, "****"},
      {-0.001, 5, 2, " 0.00"},
      {1e16, 20, 0, "   10000000000000000"},
      {5, 0, 0, ""},
      {std::numeric_limits<double>::quiet_NaN(), 3, 0, "***"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(strNumber(c.n, c.width, c.decimals), c.text)
        << c.n << " width " << c.width << " decimals " << c.decimals;
  // With only a number, the width defaults to ten and there are no decimals.
  EXPECT_EQ(strNumber(42), "        42");
}

// Decimal literals and results of short calculations round as written on
// paper, although their binary values lie just below the half. A value
// really below the half within 15 digits still rounds down.
TEST(StrNumber, RoundsDecimalFiguresAsAPersonExpects) {
  struct Case {
    double n;
    int decimals;
    const char* text;
  };
  // 1234567.125 needs ten characters with two decimals, and 0.0000005 rounds up to 0.000001, eight
  // characters, so both overflow six columns; the wider calls after the loop show the rounded
  // digits.
  const Case cases[] = {
      {1.005, 2, "  1.01"},     {2.675, 2, "  2.68"},           {1.045, 2, "  1.05"},
      {0.285, 2, "  0.29"},     {-1.005, 2, " -1.01"},          {1.15 * 100, 0, "   115"},
      {0.1 + 0.2, 1, "   0.3"}, {1.0049999999999, 2, "  1.00"}, {1234567.125, 2, "******"},
      {0.0000005, 6, "******"},
  };
  for (const Case& c : cases) EXPECT_EQ(strNumber(c.n, 6, c.decimals), c.text) << c.n;
  EXPECT_EQ(strNumber(1234567.125, 12, 2), "  1234567.13");
  EXPECT_EQ(strNumber(0.0000005, 8, 6), "0.000001");
}

TEST(NumberText, WholeNumbersWithoutPoint) {
  struct Case {
    double n;
    const char* text;
  };
  // Negative zero prints as 0, and large values are written out in full digits.
  const Case cases[] = {
      {12, "12"},
      {-1, "-1"},
      {12.5, "12.5"},
      {0.1 + 0.2, "0.3"},
      {-0.0, "0"},
      {0.000123, "0.000123"},
      {1e20, "100000000000000000000"},
      {-2.675, "-2.675"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.n), c.text);
}

}  // namespace
}  // namespace pos
