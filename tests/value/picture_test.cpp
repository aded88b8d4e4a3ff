/*
 * Tests transform, which renders a Value through a picture. 9 and # take digits, a comma separates
 * thousands only between digits, a point fixes the decimals, other characters are copied, and an @
 * function such as @! or @E changes the whole result. Numbers that do not fit become asterisks,
 * while the literal characters stay. Texts fill X, 9 and ! positions, with ! giving capitals, and
 * dates, logicals and nil have forms of their own.
 */
#include "platform/value/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pos {
namespace {

struct Case {
  Value value;
  const char* picture;
  const char* shown;
};

// Uses EXPECT rather than ASSERT and prints the value's literal with the picture, so one failing
// case does not hide the others.
void expectAll(std::initializer_list<Case> cases) {
  for (const Case& c : cases)
    EXPECT_EQ(transform(c.value, c.picture), c.shown)
        << toLiteral(c.value) << " in \"" << c.picture << '"';
}

TEST(Picture, NumbersInDigitPositions) {
  // A number fills only the digit positions, right-aligned, and the unit text around them stays;
  // 1234 in 99/99 spreads its digits across the slash.
  expectAll({
      {12, "9999 pcs", "  12 pcs"},
      {41, "9999/", "  41/"},
      {16, "99999", "   16"},
      {-1, "999", " -1"},
      {-40, "9999", " -40"},
      {1234, "99/99", "12/34"},
      {0, "9999", "   0"},
      {7, "####", "   7"},
  });
}

TEST(Picture, ThousandsSeparatorOnlyBetweenDigits) {
  // In -12 through 9,999 the separator is left blank because no digit reaches the position to its
  // left.
  expectAll({
      {1234567, "999,999,999", "  1,234,567"},
      {0, "9,999", "    0"},
      {999, "9,999", "  999"},
      {1000, "9,999", "1,000"},
      {-12, "9,999", "  -12"},
      {-123, "9,999", " -123"},  // the blank separator takes the sign
      {-1234, "9,999,999", "   -1,234"},
      {123456789012.0, "999,999,999,999", "123,456,789,012"},
  });
}

TEST(Picture, RoundsHalfAwayFromZeroToThePictureDecimals) {
  // Decimals round on the written decimal, so 1.005 and 2.675 round up although their binary
  // values lie just below the half.
  expectAll({
      {2.5, "99", " 3"},
      {-2.5, "99", "-3"},
      {2.4999, "99", " 2"},
      {-0.4, "99", " 0"},  // no negative zero
      {0.5, "99.99", " 0.50"},
      {0.5, ".99", ".50"},
      {12345.678, "99,999.99", "12,345.68"},
      {1.005, "9.99", "1.01"},
      {2.675, "9.99", "2.68"},
      {-1.005, "99.99", "-1.01"},
  });
}

TEST(Picture, NumbersThatDoNotFitShowAsterisks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Overflow turns each digit position into an asterisk but keeps separators, points and unit
  // text.
  expectAll({
      {12345, "999", "***"},
      {-100, "999", "***"},  // the sign needs a position too
      {-1234, "9,999", "*,***"},
      {99.995, "99.99", "**.**"},  // rounds up to 100.00
      {12345, "999 pcs", "*** pcs"},
      {1e300, "999", "***"},
      {nan, "9,999", "*,***"},
      {std::numeric_limits<double>::infinity(), "99", "**"},
  });
}

TEST(Picture, EuropeanFunctionExchangesCommaAndPoint) {
  // @E swaps the roles, so a point groups thousands and a comma marks the decimals. With no digit
  // positions, the default text is used with its point turned into a comma.
  expectAll({
      {1234567, "@E 99,999,999,999,999.99", "         1.234.567,00"},
      {0, "@E 99,999,999,999,999.99", "                 0,00"},
      {-1234.5, "@E 99,999,999,999,999.99", "            -1.234,50"},
      {9999999999999.99, "@E 99,999,999,999,999.99", " 9.999.999.999.999,99"},
      {-9999999999999.99, "@E 99,999,999,999,999.99", "-9.999.999.999.999,99"},
      {1e14, "@E 99,999,999,999,999.99", "**.***.***.***.***,**"},
      {12.5, "@E", "12,5"},
  });
}

TEST(Picture, NoTemplateShowsTheDefaultText) {
  // An empty picture, or one with only a text function, shows a number the way numberText does.
  expectAll({{12.5, "", "12.5"}, {3, "", "3"}, {-1, "@!", "-1"}});
}

TEST(Picture, Texts) {
  // Each text position takes one character, and the result stops at the picture's length, with
  // blanks when the text is short. The function part before a space applies to the positions after
  // it, so "@! XX" keeps two characters in capitals.
  expectAll({
      {"abc", "@!", "ABC"},
      {"ab\x84z", "@!", "AB\x84Z"},  // only ASCII letters change
      {"abc", "!!!!!", "ABC  "},
      {"aBc", "!X!", "ABC"},
      {"abcdef", "XXX", "abc"},
      {"1234567", "999-9999", "123-4567"},
      {"abc", "@! XX", "AB"},
      {"kode", "", "kode"},
      {"123", "no. 999", "no. 123"},  // small letters are no positions
  });
}

TEST(Picture, OtherTypes) {
  // Without a date format a date shows as mm/dd/yy, and the third argument supplies one. An empty
  // date shows blank runs, logicals show as T or F, and nil shows as nothing.
  EXPECT_EQ(transform(Value(Date::fromYmd(2024, 3, 5)), ""), "03/05/24");
  EXPECT_EQ(transform(Value(Date::fromYmd(2024, 3, 5)), "", "dd/mm/yyyy"), "05/03/2024");
  EXPECT_EQ(transform(Value(Date{}), "", "dd/mm/yyyy"), "  /  /    ");
  EXPECT_EQ(transform(Value(true), ""), "T");
  EXPECT_EQ(transform(Value(false), "@!"), "F");
  EXPECT_EQ(transform(Value(), "999"), "");
}

}  // namespace
}  // namespace pos
