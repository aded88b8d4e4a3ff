/*
 * Checks the Code 39 table behind code39::elements and code39::pattern. elements gives a
 * character's nine wide/narrow marks, alternating bar and space and starting with a bar. pattern
 * turns them into 19 columns of 0xFF (ink) or 0x00 (blank). As '1' shows, a narrow bar takes 1
 * column, a wide bar 3, a narrow space 2 and a wide space 4.
 */
#include "reports/code39.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pos {
namespace {

// Renders a pattern as X for inked, '.' for blank and '?' for any other byte, so a stray value
// shows up in a string comparison.
std::string columns(char c) {
  std::string s;
  for (uint8_t b : code39::pattern(c)) s += b == 0xFF ? 'X' : b == 0x00 ? '.' : '?';
  return s;
}

// Worked '1': W N N W N N N N W gives XXX .. X .... X .. X .. XXX, that is 3+2+1+4+1+2+1+2+3 = 19
// columns.
TEST(Code39, TheTwoWrittenOutRowsColumnForColumn) {
  EXPECT_EQ(*code39::elements('1'), "WNNWNNNNW");
  EXPECT_EQ(columns('1'), "XXX..X....X..X..XXX");
  EXPECT_EQ(*code39::elements('*'), "NWNNWNWNN");
  EXPECT_EQ(columns('*'), "X....X..XXX..XXX..X");
}

// Three wide elements each; two wide bars and one wide space give 9 bar and
// 10 space columns, except $ / + %, whose three wide elements are all spaces.
TEST(Code39, EveryCharacterHasThreeWideElementsAndNineteenColumns) {
  std::set<std::string> seen;
  for (char c : code39::kAlphabet) {
    SCOPED_TRACE(std::string("character ") + c);
    const auto e = code39::elements(c);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->size(), 9u);
    int wideBars = 0, wideSpaces = 0;
    for (size_t i = 0; i < 9; ++i) {
      ASSERT_TRUE((*e)[i] == 'W' || (*e)[i] == 'N');
      // Even indexes are bars and odd indexes are spaces, so i % 2 picks which counter a wide mark
      // adds to.
      if ((*e)[i] == 'W') ++(i % 2 ? wideSpaces : wideBars);
    }
    EXPECT_EQ(wideBars + wideSpaces, 3);
    const std::string cols = columns(c);
    const auto bars = std::count(cols.begin(), cols.end(), 'X');
    const bool allSpaces = std::string_view("$/+%").find(c) != std::string_view::npos;
    EXPECT_EQ(wideBars, allSpaces ? 0 : 2);
    EXPECT_EQ(bars, allSpaces ? 5 : 9);
    // For $ / + %: five narrow bars give 5 columns, and three wide spaces and one narrow space
    // give 12+2 = 14 columns, still 19 in all.
    EXPECT_EQ(cols.size() - size_t(bars), allSpaces ? 14u : 10u);
    EXPECT_EQ(cols.front(), 'X');
    EXPECT_EQ(cols.back(), 'X');
    EXPECT_TRUE(seen.insert(cols).second) << "two characters share " << cols;
  }
  // All 44 characters of kAlphabet must have distinct column patterns, or a reader could not tell
  // them apart.
  EXPECT_EQ(seen.size(), 44u);
}

// An unknown character has no elements, yet pattern still returns 19 inked columns, so the symbol
// width stays the same.
TEST(Code39, CharactersOutsideTheSetPrintAsOneSolidBar) {
  for (char c : std::string("#a@_\x82\xA4\x01")) {
    SCOPED_TRACE(int(static_cast<unsigned char>(c)));
    EXPECT_FALSE(code39::elements(c));
    EXPECT_EQ(columns(c), std::string(19, 'X'));
  }
}

}  // namespace
}  // namespace pos
