/*
 * Tests the Screen model: a grid of 25 rows and 80 columns of cells, each holding a character, an
 * attribute and a blink flag, together with a cursor and a generation counter. say writes
 * positioned text clipped to the grid, while lineOut and lineOutSameLine are console output that
 * wraps and scrolls. clear, clearRegion, scroll, save and restore work on rectangles given as top,
 * left, bottom, right, and colours come from setColor through parseColor.
 */
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace pos {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  Settings settings;
  Screen screen{settings};

  // Returns len characters of a row from col; substr throws if col is past the row's end.
  std::string text(int row, int col, int len) const { return screen.rowText(row).substr(col, len); }
};

TEST_F(ScreenTest, StartsBlankInTheDefaultColour) {
  EXPECT_EQ(screen.color(), "W/N,N/W");
  EXPECT_EQ(screen.standardAttr(), 0x07);
  EXPECT_EQ(screen.enhancedAttr(), 0x70);
  EXPECT_EQ(screen.rowText(24), std::string(80, ' '));
  EXPECT_EQ(screen.at(24, 79).attr, 0x07);
}

TEST_F(ScreenTest, SayWritesInTheStandardColourAndLeavesTheCursorAfterTheText) {
  screen.setColor("gr+/1");
  screen.say(3, 10, "Harga");
  // The cells on either side keep the default attribute, so say touches only the cells of its
  // text.
  EXPECT_EQ(text(3, 9, 7), " Harga ");
  EXPECT_EQ(screen.at(3, 10).attr, 0x1E);
  EXPECT_EQ(screen.at(3, 9).attr, 0x07);
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 15);

  // An explicit attribute overrides the standard colour for this call only.
  screen.say(4, 0, "x", 0x4F);
  EXPECT_EQ(screen.at(4, 0).attr, 0x4F);
}

TEST_F(ScreenTest, SayClipsAtEveryEdge) {
  const uint64_t before = screen.generation();
  // Text past column 79 is dropped, not wrapped, and the cursor stops at 79 rather than 80.
  screen.say(0, 76, "ABCDEFG");
  EXPECT_EQ(text(0, 76, 4), "ABCD");
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));  // nothing wrapped
  EXPECT_EQ(screen.col(), 79);

  // A negative column skips leading characters: at -3, "ABC" is dropped, "DEFG" lands in columns
  // 0–3 and the cursor sits at 4.
  screen.say(2, -3, "ABCDEFG");
  EXPECT_EQ(text(2, 0, 5), "DEFG ");
  EXPECT_EQ(screen.col(), 4);

  // Writes on rows outside 0–24 or beyond the right edge show nothing, and the cursor still stays
  // within the grid.
  screen.say(-1, 0, "hidden");
  screen.say(25, 0, "hidden");
  screen.say(5, 200, "hidden");
  for (int r = 0; r < Screen::kRows; ++r)
    EXPECT_EQ(screen.rowText(r).find("hidden"), std::string::npos) << "row " << r;
  EXPECT_GE(screen.row(), 0);
  EXPECT_LE(screen.row(), 24);
  // The generation counter rises even though some of the writes were clipped.
  EXPECT_GT(screen.generation(), before);
}

TEST_F(ScreenTest, LineOutStartsANewLineAndScrollsTheWholeScreenPastTheLastRow) {
  screen.setCursor(0, 5);
  // lineOut first moves to column 0 of the next row and then writes, while lineOutSameLine
  // continues at the cursor; the cursor rests on the last written column, 7 after "one+two".
  screen.lineOut("one");
  EXPECT_EQ(text(1, 0, 4), "one ");
  screen.lineOutSameLine("+two");
  EXPECT_EQ(text(1, 0, 8), "one+two ");
  EXPECT_EQ(screen.col(), 7);

  screen.say(0, 0, "top");
  screen.setCursor(24, 0);
  screen.say(24, 0, "last");
  // On row 24, lineOut scrolls the whole screen up one row: "last" moves to row 23, row 0 is lost
  // and the old row 1 becomes row 0.
  screen.lineOut("new");
  EXPECT_EQ(text(23, 0, 4), "last");
  EXPECT_EQ(text(24, 0, 4), "new ");
  EXPECT_EQ(text(0, 0, 3), "one");  // row 1 moved up; "top" scrolled away
  EXPECT_EQ(screen.row(), 24);
}

TEST_F(ScreenTest, LineOutWrapsAtTheRightEdge) {
  screen.setCursor(0, 0);
  // 80 characters fill row 1 and the cursor stays on column 79; the next text wraps to row 2
  // instead of overwriting that column.
  screen.lineOut(std::string(80, 'a'));
  EXPECT_EQ(screen.rowText(1), std::string(80, 'a'));
  EXPECT_EQ(screen.col(), 79);
  screen.lineOutSameLine("bc");
  EXPECT_EQ(screen.at(1, 79).ch, 'a');
  EXPECT_EQ(text(2, 0, 3), "bc ");
}

TEST_F(ScreenTest, LineOutDoesNothingWhileConsoleOutputIsOff) {
  // The screen reads these settings after construction, so turning consoleOutput off here silences
  // both line-output calls.
  settings.consoleOutput = false;
  screen.setCursor(4, 4);
  const std::string before = screen.saveAll();
  screen.lineOut("quiet");
  screen.lineOutSameLine("quiet");
  EXPECT_EQ(screen.saveAll(), before);
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.col(), 4);
  screen.say(4, 4, "loud");  // positioned output is not affected
  EXPECT_EQ(text(4, 4, 4), "loud");
}

TEST_F(ScreenTest, ClearAndClearRegionUseTheCurrentStandardColour) {
  screen.say(10, 10, "xxxxx");
  screen.setColor("n/3,n/w");
  // The bounds are inclusive: (10, 11, 10, 12) blanks columns 11–12 in the current standard
  // attribute 0x30 and leaves column 13 alone.
  screen.clearRegion(10, 11, 10, 12);
  EXPECT_EQ(text(10, 10, 5), "x  xx");
  EXPECT_EQ(screen.at(10, 11).attr, 0x30);
  EXPECT_EQ(screen.at(10, 13).attr, 0x07);
  screen.setCursor(7, 7);
  screen.clearRegion(20, 70, 40, 100);  // partly off the screen
  // clear fills the screen in the standard colour and moves the cursor to (0, 0); the off-screen
  // clearRegion above must not fail.
  screen.clear();
  EXPECT_EQ(screen.at(0, 0).attr, 0x30);
  EXPECT_EQ(screen.at(24, 79).attr, 0x30);
  EXPECT_EQ(screen.rowText(10), std::string(80, ' '));
  EXPECT_EQ(screen.row(), 0);
  EXPECT_EQ(screen.col(), 0);
}

TEST_F(ScreenTest, ScrollMovesOnlyTheRegion) {
  for (int r = 0; r < 5; ++r)
    screen.say(
        r, 0,
        std::string(1, static_cast<char>('A' + r)) + std::string(3, static_cast<char>('a' + r)));
  // Positive lines move the region's content up and blank the vacated row, so columns 1–2 of row 1
  // take "cc" from row 2.
  screen.scroll(1, 1, 3, 2, 1);  // rows 1-3, columns 1-2, one line up
  EXPECT_EQ(text(0, 0, 4), "Aaaa");
  EXPECT_EQ(text(1, 0, 4), "Bccb");
  EXPECT_EQ(text(2, 0, 4), "Cddc");
  EXPECT_EQ(text(3, 0, 4), "D  d");
  EXPECT_EQ(text(4, 0, 4), "Eeee");
  // Negative lines scroll down: column 0 of rows 0–2 moves to rows 2–4 and rows 0–1 go blank, so
  // rows 0, 1, 2 and 4 read "  AC".
  screen.scroll(0, 0, 4, 0, -2);
  EXPECT_EQ(text(0, 0, 1) + text(1, 0, 1) + text(2, 0, 1) + text(4, 0, 1), "  AC");
  // Zero lines blanks the whole region.
  screen.scroll(0, 0, 4, 3, 0);  // zero lines clears
  EXPECT_EQ(text(2, 0, 4), "    ");
}

TEST_F(ScreenTest, SaveAndRestoreCarryCharactersAndAttributes) {
  screen.say(5, 5, "ab", 0x1E);
  const std::string region = screen.save(5, 5, 6, 6);
  // With no blinking cell, save stores a character byte then an attribute byte for each cell, row
  // by row: the 2×2 region takes 8 bytes and saveAll takes 80 × 25 × 2 = 4000.
  ASSERT_EQ(region.size(), 8u);
  EXPECT_EQ(region.substr(0, 4), std::string("a\x1E"
                                             "b\x1E"));

  const std::string all = screen.saveAll();
  ASSERT_EQ(all.size(), 4000u);
  screen.setColor("w+/r");
  screen.clear();
  screen.restoreAll(all);
  EXPECT_EQ(text(5, 5, 2), "ab");
  EXPECT_EQ(screen.at(5, 6).attr, 0x1E);
  EXPECT_EQ(screen.at(0, 0).attr, 0x07);

  // restore lays the image's cells out row by row in the target, so the first three saved cells,
  // "a", "b" and a blank, fill columns 0–2.
  screen.restore(0, 0, 0, 2, region);  // another place, same size
  EXPECT_EQ(text(0, 0, 3), "ab ");
}

TEST_F(ScreenTest, BlinkingComesFromTheColourStringAndSurvivesSaveAndRestore) {
  screen.setColor("R*/w");
  screen.say(3, 3, "ab");
  screen.setColor("w+/8");
  screen.say(3, 5, "c");
  EXPECT_EQ(screen.at(3, 3).attr, 0x74);
  EXPECT_EQ(screen.at(3, 3).blink, 1);
  EXPECT_EQ(screen.at(3, 5).attr, 0x8F);
  EXPECT_EQ(screen.at(3, 5).blink, 0);
  const std::string region = screen.save(3, 3, 3, 5);
  // With a blinking cell in the region, the image holds three bytes per cell: 3 cells × 3 = 9.
  ASSERT_EQ(region.size(), 9u);  // a byte per cell says which blink
  screen.clear();
  screen.restore(3, 3, 3, 5, region);
  EXPECT_EQ(screen.at(3, 4), (Cell{'b', 0x74, 1}));
  EXPECT_EQ(screen.at(3, 5), (Cell{'c', 0x8F, 0}));
}

TEST_F(ScreenTest, RestoreOfAShortOrOddImageRestoresWhatFits) {
  screen.say(0, 0, "keep");
  // Only whole cells are restored: "Xa" sets cell (0, 0) to 'X' with attribute 'a', the stray "Y"
  // is ignored, and an empty image changes nothing.
  screen.restoreAll(std::string("XaY", 3));  // one whole cell and a stray byte
  EXPECT_EQ(text(0, 0, 4), "Xeep");
  EXPECT_EQ(screen.at(0, 0).attr, 'a');
  screen.restoreAll("");
  // An oversized image over a partly off-screen rectangle writes only the cells inside both,
  // leaving row 19 above it untouched.
  screen.restore(20, 70, 30, 90, std::string(10000, 'z'));
  EXPECT_EQ(screen.at(24, 79).ch, 'z');
  EXPECT_EQ(screen.at(19, 79).ch, ' ');
}

}  // namespace
}  // namespace pos
