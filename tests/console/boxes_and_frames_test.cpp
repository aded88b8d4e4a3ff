/*
 * Checks the box, window and wipe routines cell by cell. The table-driven test paints the screen,
 * sets the caller's colour and cursor, presents that screen once, runs one routine and then
 * compares its result, the number and extent of the frames it presented, chosen bytes and
 * attributes, the colour and cursor it leaves, the NO_LYR layer count, the errors reported and the
 * absence of tones. Further tests follow KOTAK's growth step by step, match the mode, style and
 * window tables against their bytes, and time the two 40-step wipes on the test clock.
 */
#include "console/frame_styles.h"
#include "console/kotak.h"
#include "console/screen_wipes.h"
#include "console_test_support.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

const std::string kCaller = "w+/b";  // the caller's colour in every case
// The attribute the caller's colour gives; T_BOX and T_BTITLE draw in it on a monochrome display.
constexpr uint8_t kCallerAttr = 0x1F;

std::string rep(char c, int n) { return std::string(size_t(n), c); }

// Expected bytes from row, col onward; '.' marks a painted cell that must be left alone.
struct Bytes {
  int row, col;
  std::string text;
};
struct Attr {
  int row, col;
  int colour, mono;  // expected attribute on each display kind; -1: the paint is kept
};
// steps counts the frames presented by the routine, not the painted one shown first; first and
// last are the areas drawn in frames[1] and the final frame; colourLeft and monoLeft are the
// colour strings left set on each display kind; layers is NO_LYR after the call.
struct Case {
  const char* what;
  const char* routine;
  Args args;
  Value result;
  size_t steps;      // intermediate frames presented
  Rect first, last;  // the first and last of them
  std::vector<Bytes> bytes;
  std::vector<Attr> attrs;
  std::string colourLeft, monoLeft;
  int cursorRow, cursorCol;
  int layers = 0;  // layers left pushed
};

// The double frame in the tables' order: top-left, top, top-right, right side, bottom-right,
// bottom, bottom-left, left side.
const std::string kDouble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";

// KOTAK leaves the cursor at top + 1, left + 1, as T_BOX does when it draws; T_BTITLE leaves it
// one past the title, and OW one past the right edge on the separator row, or on the footer row
// when the seventh argument is true, clamped to column 79. Worked title: columns 10 to 34 are 25
// wide, 25 - 3 = 22, half is 11, so ABC starts at 21 and the cursor ends at 24.
const Case kCases[] = {
    {"KOTAK: square then stretch phase, shadow",
     "KOTAK",
     {2, 2, 22, 77, 2, 8},
     0,
     6,
     {12, 39, 12, 39},
     {2, 22, 22, 56},
     {{2, 2, "\xD5" + rep('\xCD', 74) + "\xB8"},
      {12, 2, "\xB3" + rep(' ', 74) + "\xB3"},
      {22, 2, "\xD4" + rep('\xCD', 74) + "\xBE"},
      // the shadow keeps the characters under it
      {23, 0, "..."},
      {3, 1, "."}},
     {{2, 2, 0x0E, 0x07},
      {12, 40, 0x0E, 0x07},
      {3, 1, 0x08, 0x08},
      {23, 1, 0x08, 0x08},
      {23, 2, 0x08, 0x08},
      {23, 76, 0x08, 0x08},
      {23, 77, -1, -1},
      {2, 1, -1, -1},
      {24, 1, -1, -1}},
     kCaller,
     kCaller,
     3,
     3},
    {"KOTAK: square box has no stretch steps",
     "KOTAK",
     {5, 10, 15, 20, 2, 0x70},
     0,
     2,
     {10, 15, 10, 15},
     {9, 14, 11, 16},
     {{5, 10, "\xD5" + rep('\xCD', 9) + "\xB8"}, {15, 10, "\xD4" + rep('\xCD', 9) + "\xBE"}},
     {{16, 10, 0x70, 0x70}, {6, 9, 0x70, 0x70}, {16, 20, -1, -1}},
     kCaller,
     kCaller,
     6,
     11},
    {"KOTAK: one row only stretches, on one-row rectangles, bottom edge wins",
     "KOTAK",
     {10, 10, 10, 30, 9, 0x70},
     0,
     3,
     {10, 20, 10, 20},
     {10, 13, 10, 27},
     {{10, 10, "\xC0" + rep('\xC4', 19) + "\xD9"}},
     {{11, 9, 0x70, 0x70}, {11, 29, 0x70, 0x70}, {11, 30, -1, -1}, {10, 9, -1, -1}},
     kCaller,
     kCaller,
     11,
     11},
    {"KOTAK: taller than wide stretches downwards",
     "KOTAK",
     {2, 30, 20, 36, 3, 8},
     0,
     4,
     {11, 33, 11, 33},
     {7, 30, 15, 36},
     {{2, 30, "\xDA\xC4\xC4\xC4\xC4\xC4\xBF"}, {20, 30, "\xD4\xCD\xCD\xCD\xCD\xCD\xBE"}},
     {{21, 29, 0x08, 0x08}, {3, 29, 0x08, 0x08}},
     kCaller,
     kCaller,
     3,
     31},
    {"KOTAK: no room for the shadow in column 0 and below row 24",
     "KOTAK",
     {20, 0, 24, 10, 2, 8},
     0,
     4,
     {22, 5, 22, 5},
     {20, 2, 24, 8},
     {{20, 0, "\xD5" + rep('\xCD', 9) + "\xB8"},
      {24, 0, "\xD4" + rep('\xCD', 9) + "\xBE"},
      {0, 0, rep('.', 80)},
      {19, 0, rep('.', 80)}},
     {{24, 0, 0x0E, 0x07}, {19, 0, -1, -1}, {0, 79, -1, -1}},
     kCaller,
     kCaller,
     21,
     1},
    {"KOTAK: a single cell has no growth steps and shows its last corner",
     "KOTAK",
     {5, 5, 5, 5, 2, 8},
     0,
     0,
     {},
     {},
     {{5, 4, ".\xD4."}},
     {{5, 5, 0x0E, 0x07}, {6, 4, 0x08, 0x08}, {6, 5, -1, -1}},
     kCaller,
     kCaller,
     6,
     6},
    {"KOTAK1: unknown mode draws mode 1 and leaves its colour",
     "KOTAK1",
     {3, 3, 6, 10, 9},
     0,
     0,
     {},
     {},
     {{3, 3, "\xD5" + rep('\xCD', 6) + "\xB8"},
      {4, 3, "\xB3" + rep(' ', 6) + "\xB3"},
      {6, 3, "\xC0" + rep('\xC4', 6) + "\xD9"}},
     {{3, 3, 0x0E, 0x07}, {5, 5, 0x0E, 0x07}},
     "Gr+/n",
     "w/n",
     4,
     4},
    {"KOTAK2: mode 3 in yellow on blue, colour restored",
     "KOTAK2",
     {3, 3, 6, 10, 3},
     0,
     0,
     {},
     {},
     {{3, 3, "\xDA" + rep('\xC4', 6) + "\xBF"}, {6, 3, "\xD4" + rep('\xCD', 6) + "\xBE"}},
     {{3, 3, 0x1E, 0x1E}, {5, 5, 0x1E, 0x1E}},
     kCaller,
     kCaller,
     4,
     4},
    {"T_BOX: the calculator's box, 13 steps",
     "T_BOX",
     {0, 0, 16, 24, 4, " "},
     true,
     13,
     {7, 11, 9, 13},
     {0, 0, 16, 24},
     {{0, 0, "\xD5" + rep('\xCD', 23) + "\xB8."},
      {8, 0, "\xB3" + rep(' ', 23) + "\xB3."},
      {16, 0, "\xD4" + rep('\xCD', 23) + "\xBE."}},
     {{0, 0, 0x0E, kCallerAttr}, {8, 12, 0x0E, kCallerAttr}},
     kCaller,
     kCaller,
     1,
     1},
    {"T_BOX: even sizes, five arguments fill with a space",
     "T_BOX",
     {2, 2, 5, 9, 1},
     true,
     4,
     {2, 4, 5, 7},
     {2, 2, 5, 9},
     {{2, 2, "\xDA" + rep('\xC4', 6) + "\xBF"},
      {3, 2, "\xB3" + rep(' ', 6) + "\xB3"},
      {5, 2, "\xC0" + rep('\xC4', 6) + "\xD9"}},
     {{4, 5, 0x0E, kCallerAttr}},
     kCaller,
     kCaller,
     3,
     3},
    {"T_BOX: a fill of \"\" keeps the interior and each step's frame",
     "T_BOX",
     {3, 10, 7, 20, 2, ""},
     true,
     6,
     {4, 14, 6, 16},
     {3, 10, 7, 20},
     {{3, 10, kDouble.substr(0, 2) + rep('\xCD', 8) + "\xBB"},
      // the first step's ring and the painted centre are still there
      {4, 13, "\xBA\xC9\xCD\xBB"},
      {5, 14, "\xBA.\xBA"}},
     {{5, 15, -1, -1}, {3, 10, 0x0E, kCallerAttr}},
     kCaller,
     kCaller,
     4,
     11},
    {"T_BOX: a longer fill fills with its first byte",
     "T_BOX",
     {10, 10, 12, 14, 3, "\xB0xyz"},
     true,
     3,
     {10, 11, 12, 13},
     {10, 10, 12, 14},
     {{10, 10, "\xDB\xDF\xDF\xDF\xDB"},
      {11, 10, "\xDB\xB0\xB0\xB0\xDB"},
      {12, 10, "\xDB\xDC\xDC\xDC\xDB"}},
     {},
     kCaller,
     kCaller,
     11,
     11},
    {"T_BOX: style 8 clears in blank boxes",
     "T_BOX",
     {10, 10, 12, 14, 8, " "},
     true,
     3,
     {10, 11, 12, 13},
     {10, 10, 12, 14},
     {{10, 9, "." + rep(' ', 5) + "."}, {12, 10, rep(' ', 5)}},
     {{11, 12, 0x0E, kCallerAttr}},
     kCaller,
     kCaller,
     11,
     11},
    {"T_BOX: a style outside 1 to 8 draws nothing and gives false",
     "T_BOX",
     {2, 2, 5, 9, 9},
     false,
     0,
     {},
     {},
     {{2, 2, "...."}},
     {{2, 2, -1, -1}},
     kCaller,
     kCaller,
     0,
     0},
    {"T_BOX: fewer than five arguments draw nothing",
     "T_BOX",
     {2, 2, 5, 9},
     false,
     0,
     {},
     {},
     {{2, 2, "...."}},
     {},
     kCaller,
     kCaller,
     0,
     0},
    {"T_BTITLE: three letters start at left + 11",
     "T_BTITLE",
     {5, 10, 12, 34, "ABC"},
     true,
     13,
     {7, 21, 10, 23},
     {5, 10, 12, 34},
     {{5, 10, "\xC9" + rep('\xCD', 23) + "\xBB"},
      {6, 10, "\xBA" + rep(' ', 10) + "ABC" + rep(' ', 10) + "\xBA"},
      {7, 10, "\xCC" + rep('\xCD', 23) + "\xB9"},
      {12, 10, "\xC8" + rep('\xCD', 23) + "\xBC"}},
     {{6, 21, 0x0B, kCallerAttr}, {7, 10, 0x0E, kCallerAttr}, {5, 10, 0x0E, kCallerAttr}},
     kCaller,
     kCaller,
     6,
     24},
    {"T_BTITLE: four letters start at left + 10",
     "T_BTITLE",
     {5, 10, 12, 34, "ABCD"},
     true,
     13,
     {7, 21, 10, 23},
     {5, 10, 12, 34},
     {{6, 19, " ABCD "}},
     {},
     kCaller,
     kCaller,
     6,
     24},
    {"T_BTITLE: a title wider than the box stands where the centring puts it, over the frame",
     "T_BTITLE",
     {5, 10, 8, 16, "ABCDEFGHIJ"},
     true,
     4,
     {5, 12, 8, 14},
     {5, 10, 8, 16},
     {{6, 7, ".ABCDEFGHIJ."}},
     {},
     kCaller,
     kCaller,
     6,
     18},
    {"OW: five arguments, double frame, title at left + 10",
     "OW",
     {5, 10, 12, 34, "ABC"},
     Value(),
     0,
     {},
     {},
     {{5, 10, kDouble.substr(0, 1) + rep('\xCD', 23) + "\xBB"},
      {6, 10, "\xBA" + rep(' ', 9) + "ABC" + rep(' ', 11) + "\xBA"},
      {7, 9, ".\xCC" + rep('\xCD', 23) + "\xB9."},
      {10, 10, "\xBA" + rep(' ', 23) + "\xBA"}},
     {{5, 10, 0x0E, 0x07}, {6, 20, 0x0B, 0x07}, {7, 10, 0x0E, 0x07}},
     "Gr+/n",
     "w/n",
     7,
     35,
     1},
    {"OW: style 1, single frame and separator",
     "OW",
     {5, 10, 12, 34, "ABCD", 1},
     Value(),
     0,
     {},
     {},
     {{5, 10, "\xDA" + rep('\xC4', 23) + "\xBF"},
      {6, 20, "ABCD"},
      {7, 10, "\xC3" + rep('\xC4', 23) + "\xB4"},
      {12, 10, "\xC0" + rep('\xC4', 23) + "\xD9"}},
     {},
     "Gr+/n",
     "w/n",
     7,
     35,
     1},
    {"OW: any other style is double; seven arguments add the footer line",
     "OW",
     {5, 10, 12, 34, "ABC", 3, true},
     Value(),
     0,
     {},
     {},
     {{7, 10, "\xCC" + rep('\xCD', 23) + "\xB9"},
      {10, 10, "\xCC" + rep('\xCD', 23) + "\xB9"},
      {11, 10, "\xBA" + rep(' ', 23) + "\xBA"}},
     {{10, 20, 0x0E, 0x07}},
     "Gr+/n",
     "w/n",
     10,
     35,
     1},
    {"OW: without a title the window has none",
     "OW",
     {5, 10, 12, 34},
     Value(),
     0,
     {},
     {},
     {{6, 10, "\xBA" + rep(' ', 23) + "\xBA"}},
     {},
     "Gr+/n",
     "w/n",
     7,
     35,
     1},
    {"OW: a title as wide as the inside starts at left + 0, over the frame",
     "OW",
     {5, 10, 12, 34, rep('T', 23)},
     Value(),
     0,
     {},
     {},
     {{6, 10, rep('T', 23) + " \xBA"}},
     {},
     "Gr+/n",
     "w/n",
     7,
     35,
     1},
    {"OW: off the screen is clipped, not wrapped",
     "OW",
     {20, 70, 30, 90, "TITLE"},
     Value(),
     0,
     {},
     {},
     {{20, 69, ".\xC9" + rep('\xCD', 9)},
      {21, 0, rep('.', 70) + "\xBA"},
      {22, 0, rep('.', 70) + "\xCC" + rep('\xCD', 9)},
      {24, 70, "\xBA" + rep(' ', 9)}},
     {},
     "Gr+/n",
     "w/n",
     22,
     79,
     1},
};

class BoxesAndFramesTest : public ToolkitFixture {};

TEST_F(BoxesAndFramesTest, EachCallDrawsItsStepsCellsColourAndCursor) {
  for (const bool colour : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (colour ? " [colour]" : " [monochrome]"));
      ctx.settings.colorDisplay = colour;
      // NO_LYR starts at 0 for each case, so OW's one pushed layer reads as 1 afterwards.
      ctx.vars.assign("NO_LYR", 0);
      errors.seen.clear();
      paint(screen);
      screen.setColor(kCaller);
      screen.setCursor(0, 0);
      display.frames.clear();
      // This first frame is the baseline, which is why the step count subtracts one and the first
      // step is frames[1].
      display.present(screen);  // the painted screen, not counted below
      const Value v = routines.call(ctx, c.routine, c.args);
      EXPECT_EQ(v, c.result);
      // ASSERT stops the case when the count differs, so the frame indexing below stays in range.
      ASSERT_EQ(display.frames.size() - 1, c.steps);
      if (c.steps > 0) {
        EXPECT_EQ(drawnArea(display.frames[1]), c.first);
        EXPECT_EQ(drawnArea(display.frames.back()), c.last);
      }
      for (const Bytes& b : c.bytes)
        EXPECT_EQ(hexed(bytesAt(screen, b.row, b.col, b.text.size())), hexed(b.text))
            << "row " << b.row << " col " << b.col;
      for (const Attr& a : c.attrs) {
        // An expected value below 0 stands for the painted attribute, chosen per display kind.
        const int want =
            (colour ? a.colour : a.mono) < 0 ? kPaintAttr : (colour ? a.colour : a.mono);
        EXPECT_EQ(int(screen.at(a.row, a.col).attr), want) << "attr at " << a.row << "," << a.col;
      }
      EXPECT_EQ(screen.color(), colour ? c.colourLeft : c.monoLeft);
      EXPECT_EQ(screen.row(), c.cursorRow);
      EXPECT_EQ(screen.col(), c.cursorCol);
      EXPECT_EQ(ctx.vars.get("NO_LYR").num(), c.layers);
      // A call that returns false reports exactly one error; every other case reports none.
      EXPECT_EQ(errors.seen.size(), c.result == Value(false) ? 1u : 0u);
      EXPECT_TRUE(tone.played.empty());
    }
  }
}

TEST_F(BoxesAndFramesTest, KotakGrowsByStepValuesZeroOneSeven) {
  // Half-sizes 0, 1 and 7 around row 12, column 39, then half-widths 10, 11
  // and 17 over rows 2 to 22; every one red on black with the thin frame.
  paint(screen);
  display.frames.clear();
  display.present(screen);
  KOTAK(ctx, 2, 2, 22, 77, 2, 8);
  const Rect want[] = {{12, 39, 12, 39}, {11, 38, 13, 40}, {5, 32, 19, 46},
                       {2, 29, 22, 49},  {2, 28, 22, 50},  {2, 22, 22, 56}};
  ASSERT_EQ(display.frames.size(), 1 + std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const auto& f = display.frames[i + 1];
    const Rect& r = want[i];
    EXPECT_EQ(drawnArea(f), r) << "step " << i;
    // Each step's top-left cell carries attribute 0x04, the same in every step.
    EXPECT_EQ(uint8_t(f.attrs[size_t(r.top)][size_t(r.left)]), 0x04) << "step " << i;
    // A step of several rows shows distinct top-left and bottom-right corners; the one-row first
    // step has its bottom edge drawn over its top, so its cell holds the bottom-left corner byte.
    if (r.bottom > r.top) {
      EXPECT_EQ(uint8_t(f.rows[size_t(r.top)][size_t(r.left)]), 0xDA) << "step " << i;
      EXPECT_EQ(uint8_t(f.rows[size_t(r.bottom)][size_t(r.right)]), 0xD9) << "step " << i;
    } else {
      EXPECT_EQ(uint8_t(f.rows[size_t(r.top)][size_t(r.left)]), 0xC0);  // one cell: └
    }
  }
}

TEST_F(BoxesAndFramesTest, EveryModeStyleAndWindowTableHoldsItsBytes) {
  const char* modes[] = {"D5 CD B8 B3 D9 C4 C0 B3", "D5 CD B8 B3 BE CD D4 B3",
                         "DA C4 BF B3 BE CD D4 B3"};
  const char* styles[] = {"DA C4 BF B3 D9 C4 C0 B3", "C9 CD BB BA BC CD C8 BA",
                          "DB DF DB DB DB DC DB DB", "D5 CD B8 B3 BE CD D4 B3",
                          "D6 C4 B7 BA BD C4 D3 BA", "DA C4 B7 BA BC CD D4 B3",
                          "DE DF DD DD DD DC DE DE", "20 20 20 20 20 20 20 20"};
  // Uppercase two-digit hex joined by single spaces, the same form as the expected strings above.
  auto hex = [](std::string_view s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
      snprintf(buf, sizeof buf, "%02X", c);
      out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
  };
  // Mode m + 1 and style s + 1 are stored at index m and s.
  for (int m = 0; m < 3; ++m) EXPECT_EQ(hex(kKotakModes[size_t(m)]), modes[m]) << "mode " << m + 1;
  for (int s = 0; s < 8; ++s)
    EXPECT_EQ(hex(kTBoxStyles[size_t(s)]), styles[s]) << "style " << s + 1;
  // Window frames hold the eight frame bytes followed by a fill byte.
  EXPECT_EQ(hex(kWindowSingle.frame), "DA C4 BF B3 D9 C4 C0 B3 20");
  EXPECT_EQ(hex(kWindowDouble.frame), "C9 CD BB BA BC CD C8 BA 20");
  // left, middle and right make the separator row that OW draws under the title.
  const std::string single{kWindowSingle.left, kWindowSingle.middle, kWindowSingle.right};
  const std::string dbl{kWindowDouble.left, kWindowDouble.middle, kWindowDouble.right};
  EXPECT_EQ(hex(single), "C3 C4 B4");
  EXPECT_EQ(hex(dbl), "CC CD B9");
  // Each style as T_BOX draws it on a 3x3 box: the bytes land clockwise.
  for (int s = 1; s <= 8; ++s) {
    routines.call(ctx, "T_BOX", {0, 0, 2, 2, s});
    const std::string want(kTBoxStyles[size_t(s - 1)]);
    EXPECT_EQ(bytesAt(screen, 0, 0, 3), want.substr(0, 3)) << s;
    const std::string middle{want[7], ' ', want[3]}, bottom{want[6], want[5], want[4]};
    EXPECT_EQ(bytesAt(screen, 1, 0, 3), middle) << s;
    EXPECT_EQ(bytesAt(screen, 2, 0, 3), bottom) << s;
  }
}

TEST_F(BoxesAndFramesTest, WipesShowEveryStepAndWaitOnTheClock) {
  // stepUs is the wait per step; fromMiddle says the wipe clears outward from the centre columns
  // rather than inward from both edges.
  struct Wipe {
    const char* routine;
    bool colour;
    uint8_t attr;
    const char* colourLeft;
    int64_t stepUs;
    bool fromMiddle;
  } wipes[] = {
      {"BKLYR", true, 0x30, "n/3,n/w", kOpenStepUs, true},
      {"BKLYR", false, 0x70, "n/w", kOpenStepUs, true},
      {"TTPLYR", true, 0x07, "w/n", kCloseStepUs, false},
      {"TTPLYR", false, 0x07, "w/n", kCloseStepUs, false},
  };
  // Opening steps must be shorter than closing ones.
  EXPECT_LT(kOpenStepUs, kCloseStepUs);
  for (const Wipe& w : wipes) {
    SCOPED_TRACE(std::string(w.routine) + (w.colour ? " colour" : " monochrome"));
    // The display kind decides BKLYR's fill attribute; TTPLYR uses the same one on both.
    ctx.settings.colorDisplay = w.colour;
    paint(screen);
    display.frames.clear();
    const int64_t before = clock.nowUs();
    routines.call(ctx, w.routine, {});
    // Forty steps, each waiting its step time on the test clock and each presented once.
    EXPECT_EQ(clock.nowUs() - before, 40 * w.stepUs);
    ASSERT_EQ(display.frames.size(), 40u);
    for (int k = 1; k <= 40; ++k) {
      const auto& f = display.frames[size_t(k - 1)];
      for (int x = 0; x < 80; ++x) {
        // Worked: at step 1 the opening wipe has cleared columns 39 and 40 and the closing wipe
        // columns 0 and 79; by step 40 either covers all 80.
        const bool cleared = w.fromMiddle ? (x >= 40 - k && x <= 39 + k) : (x < k || x >= 80 - k);
        // Rows 0, 12 and 24 stand for the whole height.
        for (int y : {0, 12, 24}) {
          ASSERT_EQ(f.rows[size_t(y)][size_t(x)], cleared ? ' ' : '.')
              << "step " << k << " col " << x;
          ASSERT_EQ(uint8_t(f.attrs[size_t(y)][size_t(x)]), cleared ? w.attr : kPaintAttr);
        }
      }
      if (w.fromMiddle) {
        // The opening wipe keeps the cursor on row 0 at the left edge of the cleared band.
        EXPECT_EQ(f.cursorRow, 0);
        EXPECT_EQ(f.cursorCol, 40 - k);
      }
    }
    // Each wipe leaves its own colour set, with BKLYR's differing between display kinds.
    EXPECT_EQ(screen.color(), w.colourLeft);
  }
}

}  // namespace
}  // namespace pos::testing
