/*
 * Tests Screen::box, which draws a frame from an eight-byte border string, fills the interior when
 * a ninth byte is given, paints in the current standard colour and leaves the cursor just inside
 * the top-left corner. Each test draws, then reads characters back through the fixture's text
 * helper and attributes through at().
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/screen.h"

namespace pos {
namespace {

// The eight border bytes in the clockwise order box expects; appending one more byte turns that
// byte into the fill character.
const std::string kFrame = "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3";

class BoxTest : public ::testing::Test {
 protected:
  Settings settings;
  Screen screen{settings};
  // Returns len characters of a row starting at col; substr throws if col is past the end of the
  // row.
  std::string text(int row, int col, int len) const { return screen.rowText(row).substr(col, len); }
};

TEST_F(BoxTest, DrawsTheBorderClockwiseAndFillsTheInterior) {
  screen.setColor("gr+/n");
  screen.box(2, 3, 5, 8, kFrame + " ");
  EXPECT_EQ(text(2, 3, 6), "\xD5\xCD\xCD\xCD\xCD\xB8");
  EXPECT_EQ(text(3, 3, 6), "\xB3    \xB3");
  EXPECT_EQ(text(4, 3, 6), "\xB3    \xB3");
  EXPECT_EQ(text(5, 3, 6), "\xD4\xCD\xCD\xCD\xCD\xBE");
  // "gr+/n" gives standard attribute 0x0E on the border and the interior, while row 6 below the
  // box keeps the default 0x07.
  EXPECT_EQ(screen.at(5, 8).attr, 0x0E);
  EXPECT_EQ(screen.at(3, 4).attr, 0x0E);
  EXPECT_EQ(screen.at(6, 3).attr, 0x07);
  // The cursor ends at (top + 1, left + 1), here (3, 4).
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 4);
}

TEST_F(BoxTest, EachOfTheEightBytesGoesToItsPlace) {
  screen.box(0, 0, 2, 2, "12345678");
  EXPECT_EQ(text(0, 0, 3), "123");
  // Reading the result back gives the order: 1 top-left, 2 top, 3 top-right, 4 right, 5
  // bottom-right, 6 bottom, 7 bottom-left, 8 left.
  EXPECT_EQ(text(1, 0, 3), "8 4");
  EXPECT_EQ(text(2, 0, 3), "765");
}

TEST_F(BoxTest, WithoutFillTheInteriorIsKeptAndAnEmptyStringClears) {
  screen.say(1, 1, "old", 0x1E);
  screen.box(0, 0, 2, 4, kFrame);
  EXPECT_EQ(text(1, 0, 5), "\xB3old\xB3");
  EXPECT_EQ(screen.at(1, 2).attr, 0x1E);

  screen.setColor("n/w");
  screen.setCursor(20, 20);
  // An empty string blanks the whole rectangle, border included, in the current colour "n/w" =
  // 0x70, and still puts the cursor at (1, 1).
  screen.box(0, 0, 2, 4, "");
  for (int r = 0; r <= 2; ++r) EXPECT_EQ(text(r, 0, 6), "      ") << r;
  EXPECT_EQ(screen.at(1, 2).attr, 0x70);
  EXPECT_EQ(screen.at(0, 5).attr, 0x07);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(BoxTest, DegenerateAndOffScreenRectanglesDoNotBreakAnything) {
  screen.box(3, 0, 3, 9, kFrame + " ");         // one row
  screen.box(0, 40, 24, 40, kFrame + " ");      // one column
  screen.box(20, 70, 30, 90, kFrame + "\xB0");  // hangs off the corner
  screen.box(9, 9, 5, 5, kFrame);               // upside down
  EXPECT_EQ(screen.at(20, 70).ch, 0xD5);
  // The box hangs off the corner, so its right and bottom edges fall off the screen and the fill
  // byte reaches the last cell.
  EXPECT_EQ(screen.at(24, 79).ch, 0xB0);
  // Column 0 of row 3 holds the seventh frame byte, because in a one-row box the bottom edge
  // overwrites the top.
  EXPECT_EQ(screen.at(3, 0).ch, 0xD4);  // the bottom edge is drawn last
  EXPECT_EQ(screen.at(12, 40).ch, 0xB3);
  // With top below bottom and left right of right, nothing is drawn, so (7, 7) stays blank.
  EXPECT_EQ(screen.at(7, 7).ch, ' ');
}

}  // namespace
}  // namespace pos
