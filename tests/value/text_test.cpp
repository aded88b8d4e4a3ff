/*
 * Tests the text helpers: trims that remove spaces only, padding that cuts or fills to an exact
 * width, case changes limited to ASCII letters, prefix comparison, and repetition.
 */
#include "platform/value/text.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(Text, TrimsRemoveBlanksOnly) {
  struct Case {
    const char* in;
    const char* right;
    const char* left;
    const char* all;
  };
  // A tab is not a blank, so nothing is trimmed around one; text of only spaces trims to the empty
  // string.
  const Case cases[] = {
      {"  ab c  ", "  ab c", "ab c  ", "ab c"},
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"x", "x", "x", "x"},
      {"\tx\t", "\tx\t", "\tx\t", "\tx\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(rtrim(c.in), c.right);
    EXPECT_EQ(ltrim(c.in), c.left);
    EXPECT_EQ(alltrim(c.in), c.all);
  }
}

TEST(Text, PadsToExactWidth) {
  EXPECT_EQ(padRight("ab", 5), "ab   ");
  EXPECT_EQ(padLeft("ab", 5), "   ab");
  EXPECT_EQ(padLeft("7", 3, '0'), "007");
  // A width shorter than the text cuts it, and on both sides the leading characters are kept; zero
  // or negative widths give the empty string.
  EXPECT_EQ(padRight("abcdef", 3), "abc");
  EXPECT_EQ(padLeft("abcdef", 3), "abc");
  EXPECT_EQ(padRight("ab", 0), "");
  EXPECT_EQ(padLeft("ab", -2), "");
}

TEST(Text, CaseChangesAsciiLettersOnly) {
  // 0x84 and 0x8E are a small and a capital umlaut in code page 437.
  EXPECT_EQ(upper("abz AZ 09 \x84"), "ABZ AZ 09 \x84");
  EXPECT_EQ(lower("ABZ az 09 \x8E"), "abz az 09 \x8E");
  // The characters just outside A–Z and a–z in ASCII stay as they are.
  EXPECT_EQ(upper("`{@["), "`{@[");
}

TEST(Text, PrefixComparison) {
  struct Case {
    const char* left;
    const char* right;
    bool result;
  };
  // startsWith is case sensitive and true for an empty right side. Trailing blanks on the right
  // count as characters, so "SU" does not start with "SU ".
  const Case cases[] = {
      {"SUSU BAYI", "SUSU", true},
      {"SUSU", "SUSU BAYI", false},
      {"SUSU", "", true},
      {"", "", true},
      {"", "A", false},
      {"susu", "SUSU", false},
      {"SUSU", "SUSU", true},
      {"SUS ", "SUS", true},
      {"SU", "SU ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(startsWith(c.left, c.right), c.result) << c.left << '=' << c.right;
}

TEST(Text, Replicate) {
  EXPECT_EQ(replicate("ab", 3), "ababab");
  EXPECT_EQ(replicate("\xCD", 2), "\xCD\xCD");
  EXPECT_EQ(replicate("ab", 0), "");
  // A negative count gives the same empty result as zero.
  EXPECT_EQ(replicate("ab", -1), "");
}

}  // namespace
}  // namespace pos
