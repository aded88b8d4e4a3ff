/*
 * Runs ESC/P byte streams through `interpret` or a fed `EscpInterpreter` and compares the dots on
 * each page, the list of skipped sequences and the page limits with hand-worked values. The
 * expected positions imply these units: 240 to the inch across, since a 10-per-inch character is
 * 24, and 216 to the inch down, since a 1/6 inch line is 36. A graphics column is 2 units wide and
 * the needles are 3 units apart. `pointFont` lets each printed character show up as exactly one
 * dot.
 */
#include "preview/escp_interpreter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pos::preview {
namespace {

using Bytes = std::vector<uint8_t>;
using Dots = std::vector<Dot>;

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Every printable glyph is one dot in its top-left corner, so a character
// shows exactly where the head put it.
const DotFont& pointFont() {
  // Each of the 256 glyphs is 9 row bytes starting at `c * 9`. Only the first row of 0x21 to 0xFF
  // gets 0x80, its leftmost pixel, so a space and the control codes move the head without leaving
  // a dot.
  static const DotFont f = [] {
    std::vector<uint8_t> g(256 * 9, 0);
    for (int c = 0x21; c < 0x100; ++c) g[size_t(c) * 9] = 0x80;
    return DotFont::fromRows(9, g);
  }();
  return f;
}

TEST(EscpInterpreter, PositionsOfTextAndPaperMoves) {
  struct Case {
    std::string name;
    std::string stream;
    std::vector<Dots> pages;
  } cases[] = {
      {"two characters at 10 per inch", "AB", {{{0, 0}, {24, 0}}}},
      // A position struck twice is one dot.
      {"CR back to the margin", "AB\rC", {{{0, 0}, {24, 0}}}},
      {"LF one sixth of an inch, to the margin", "AB\nC", {{{0, 0}, {24, 0}, {0, 36}}}},
      {"ESC 3 2 then LF",
       "\x1b"
       "3\x02\nA",
       {{{0, 2}}}},
      {"ESC 2 back to 1/6",
       "\x1b"
       "3\x02\x1b"
       "2\nA",
       {{{0, 36}}}},
      {"ESC J keeps the column",
       "A\x1bJ\x12"
       "B",
       {{{0, 0}, {24, 18}}}},
      {"ESC E strikes again 1/240 to the right",
       "\x1b"
       "EA",
       {{{0, 0}, {1, 0}}}},
      {"ESC F ends it",
       "\x1b"
       "E\x1b"
       "FA",
       {{{0, 0}}}},
      {"ESC @ resets spacing and emphasis",
       "\x1b"
       "E\x1b"
       "3\x05X\x1b@\nA",
       {{{0, 0}, {1, 0}, {0, 36}}}},
      {"FF starts a page",
       "A\x0c"
       "B",
       {{{0, 0}}, {{0, 0}}}},
      {"blank moves, prints nothing", " A", {{{24, 0}}}},
      {"graphics: bit 7 the top needle, 1/120 inch a column",
       std::string("\x1bL\x02\x00\x80\x01", 6),
       {{{0, 0}, {2, 21}}}},
      {"text after graphics", std::string("\x1bL\x02\x00\x00\x00", 6) + "A", {{{4, 0}}}},
  };
  // Every case must read cleanly with nothing skipped. Dots are compared as ordered vectors, so
  // the order they are struck in counts as well as their positions.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = interpret(bytes(c.stream), pointFont());
    EXPECT_TRUE(p.skipped.empty());
    ASSERT_EQ(p.pages.size(), c.pages.size());
    for (size_t i = 0; i < c.pages.size(); ++i)
      EXPECT_EQ(p.pages[i].dots(), c.pages[i]) << "page " << i;
  }
}

// 80 characters of 24 units fill the 1920-unit line, so the 81st wraps to the margin one line
// down, at (0, 36).
TEST(EscpInterpreter, TextWrapsAtTheMarginAndGraphicsAreDropped) {
  auto p = interpret(bytes(std::string(81, 'A')), pointFont());
  ASSERT_EQ(p.pages[0].dots().size(), 81u);
  EXPECT_EQ(p.pages[0].dots()[79], (Dot{79 * 24, 0}));
  EXPECT_EQ(p.pages[0].dots()[80], (Dot{0, 36}));

  // The column count is low byte first: 0xC1 + 0x03 * 256 = 961. Only 960 columns fit at 2 units
  // each, the last at x = 1918, so the 961st column is dropped and the head sits at the line end,
  // which makes the following A wrap.
  Bytes g = {0x1B, 'L', 0xC1, 0x03};  // 961 columns
  g.insert(g.end(), 961, 0x80);
  g.push_back('A');
  p = interpret(g, pointFont());
  ASSERT_EQ(p.pages[0].dots().size(), 960u + 1);
  EXPECT_EQ(p.pages[0].dots()[959], (Dot{1918, 0}));
  EXPECT_EQ(p.pages[0].dots()[960], (Dot{0, 36}));  // the text wrapped
}

TEST(EscpInterpreter, FeedingPastThePageEndGoesOnToTheNextPage) {
  Bytes s;
  // Eleven feeds of 216/216 inch are 2376 units, the same as 66 line feeds of 36. Both reach the
  // page end exactly, so the A lands at the top of a second page.
  for (int i = 0; i < 11; ++i) s.insert(s.end(), {0x1B, 'J', 216});
  s.push_back('A');
  auto p = interpret(s, pointFont());
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_TRUE(p.pages[0].dots().empty());
  EXPECT_EQ(p.pages[1].dots(), (Dots{{0, 0}}));
  // 67 lines of 1/6 inch: line 67 is the first of the second page.
  p = interpret(bytes(std::string(66, '\n') + "A"), pointFont());
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(p.pages[1].dots(), (Dots{{0, 0}}));
}

// An offset is where a skipped sequence starts in the stream: the lone ESC at index 1 is listed at
// 1. A graphics command whose data is cut short prints none of the columns it did receive.
TEST(EscpInterpreter, UnknownAndCutOffSequencesAreSkippedAndListed) {
  struct Case {
    std::string name;
    std::string stream;
    std::vector<size_t> offsets;
    Dots dots;
  } cases[] = {
      {"bell",
       "\x07"
       "A",
       {0},
       {{0, 0}}},
      {"unknown ESC command", "\x1bZA", {0}, {{0, 0}}},
      {"NUL and DEL",
       std::string("A\x00\x7f"
                   "B",
                   4),
       {1, 2},
       {{0, 0}, {24, 0}}},
      {"ESC at the end", "A\x1b", {1}, {{0, 0}}},
      {"ESC 3 without its value",
       "A\x1b"
       "3",
       {1},
       {{0, 0}}},
      {"ESC J without its value", "\x1bJ", {0}, {}},
      {"ESC L without its count", "\x1bL\x05", {0}, {}},
      {"ESC L cut off in its data", "\x1bL\x05\x00\xff\xff", {0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = interpret(bytes(c.stream), pointFont());
    std::vector<size_t> offsets;
    for (const auto& s : p.skipped) {
      offsets.push_back(s.offset);
      EXPECT_FALSE(s.what.empty());
    }
    EXPECT_EQ(offsets, c.offsets);
    // `back()` is used because a stream may have moved on to a later page before its last dot.
    EXPECT_EQ(p.pages.back().dots(), c.dots);
  }
}

// Whatever the bytes, the head stays on the paper and the reader returns.
TEST(EscpInterpreter, RandomStreamsStayOnThePaper) {
  std::mt19937 rng(7);
  const Paper paper;
  for (int round = 0; round < 300; ++round) {
    Bytes s(size_t(rng() % 400));
    // About one byte in three is ESC, so many commands get random arguments. The bounds allow for
    // a glyph reaching one character width right of, and nine needle rows below, the last head
    // position.
    for (auto& b : s) b = rng() % 3 ? uint8_t(rng()) : uint8_t(0x1B);
    const auto p = interpret(s, DotFont::boxes(), paper);
    ASSERT_FALSE(p.pages.empty());
    for (const auto& pg : p.pages)
      for (const auto& d : pg.dots()) {
        ASSERT_GE(d.x, 0);
        ASSERT_LT(d.x, paper.lineWidth + kCharacterWidth);
        ASSERT_GE(d.y, 0);
        ASSERT_LT(d.y, paper.pageLength + 9 * kNeedlePitch);
      }
  }
}

// A stream split anywhere, down to single bytes, reads as it does whole:
// sequences cut between two pieces included.
TEST(EscpInterpreter, PiecesReadAsTheWholeStream) {
  std::mt19937 rng(11);
  const DotFont font = DotFont::boxes();
  for (int round = 0; round < 200; ++round) {
    Bytes s(size_t(rng() % 600));
    for (auto& b : s) b = rng() % 4 ? uint8_t(rng()) : uint8_t(0x1B);
    // A 32-column graphics header is put first in every third round, so its data is split across
    // pieces.
    if (round % 3 == 0) s.insert(s.begin(), {0x1B, 'L', 0x20, 0x00});  // graphics across pieces
    const Printout whole = interpret(s, font);
    EscpInterpreter in(font);
    for (size_t i = 0; i < s.size();) {
      // Pieces are 0 to 8 bytes long. Empty feeds must change nothing, and the loop still ends
      // because some draw is eventually nonzero.
      const size_t n = std::min(s.size() - i, size_t(rng() % 9));
      in.feed(s.data() + i, n);
      i += n;
    }
    in.finish();
    const Printout& pieces = in.printout();
    ASSERT_EQ(pieces.pages.size(), whole.pages.size()) << "round " << round;
    for (size_t i = 0; i < whole.pages.size(); ++i)
      ASSERT_EQ(pieces.pages[i].dots(), whole.pages[i].dots()) << "round " << round;
    ASSERT_EQ(pieces.skipped.size(), whole.skipped.size()) << "round " << round;
    for (size_t i = 0; i < whole.skipped.size(); ++i) {
      // Offsets are counted across the whole stream, so the interpreter must keep its position
      // from one feed to the next.
      EXPECT_EQ(pieces.skipped[i].offset, whole.skipped[i].offset);
      EXPECT_EQ(pieces.skipped[i].what, whole.skipped[i].what);
    }
  }
}

// Reading ends where the paper moves on past the last page kept, and only
// the first skipped sequences are kept, all of them counted.
TEST(EscpInterpreter, LimitsEndTheReadingAndTheList) {
  EscpInterpreter::Limits limits;
  limits.pages = 2;
  limits.listed = 3;
  // Here at most two pages are kept and three skipped sequences listed, while `skippedCount` goes
  // on counting past the list.
  EscpInterpreter in(pointFont(), {}, limits);
  const Bytes s = bytes(
      "A\x07\x07\x07\x07\x0c"
      "B\x0c"
      "C");
  in.feed(s.data(), 7);  // A, four bells, FF, B
  EXPECT_FALSE(in.full());
  // The first FF only reaches page two; the second FF would start a third page, which ends the
  // reading. Page two still holds B at (0, 0), and the fourth bell is counted but not listed.
  in.feed(s.data() + 7, s.size() - 7);  // the FF to a third page
  in.finish();
  EXPECT_TRUE(in.full());
  const Printout& p = in.printout();
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(p.pages[1].dots(), (Dots{{0, 0}}));
  EXPECT_EQ(p.skipped.size(), 3u);
  EXPECT_EQ(p.skippedCount, 4u);

  // Paper fed past the end of the last page kept ends it too.
  EscpInterpreter fed(pointFont(), {}, limits);
  // 66 line feeds fill each page, so 132 of the 140 use up both kept pages and the reading ends
  // before the A, with no `finish` needed for `full`.
  const Bytes many = bytes(std::string(140, '\n') + "A");
  fed.feed(many.data(), many.size());
  EXPECT_TRUE(fed.full());
  EXPECT_EQ(fed.printout().pages.size(), 2u);
}

}  // namespace
}  // namespace pos::preview
