/*
 * Checks the banner routines by drawing on a screen painted with '.' and comparing whole rows.
 * Each glyph routine, called with a column, draws its three rows in a fixed band and plays one
 * click; ALFABET (upper band) and ALFABET1 (lower band) take text and a start column, draw each
 * known character with its glyph inside a frame, and present the screen before each click. The
 * fixture supplies the screen, the recorded tones, the presented frames, the test clock and the
 * routine table that runs each named routine.
 */
#include "console/banners.h"

#include "console_test_support.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// Every click the tests expect is this one tone, so a list of n clicks is n copies of it.
const Tone kClick = normalizeTone(800, 1);

// Reads two hex digits every three characters, so "20 DB" gives two bytes and the table rows can
// be written with spaces.
std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 3)
    out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// upper and lower name the glyph's routine in each band, empty where the character has none;
// advance is how far the banner moves after it; rows are the three drawn rows in hex.
struct GlyphBytes {
  char ch;
  std::string upper, lower;
  int advance;
  std::string rows[3];
};

// The glyph table as the banners' description gives it.
// clang-format off
const GlyphBytes kGlyphBytes[] = {
      {'A', "A", "AA", 5, {"20 20 DE DD 20 20", "20 DE 20 DE DD 20", "20 DB DF DF DB 20"}},
      {'B', "B", "BB", 5, {"20 DB DD DF DB 20", "20 DB DF DB DC 20", "20 DB DC DC DB 20"}},
      {'b', "", "BK", 5, {"20 DF DB 20 20 20", "20 20 DB DF DB 20", "20 20 DB DC DB 20"}},
      {'C', "C", "CC", 5, {"20 DB DE DF DB 20", "20 DB DD 20 20 20", "20 DB DD DC DB 20"}},
      {'D', "D", "DD", 5, {"20 DB DE DF DB 20", "20 DC 20 20 DB DD", "20 DB DD DC DB 20"}},
      {'E', "E", "EE", 5, {"20 DB DD DF DF 20", "20 DB DF DF DF 20", "20 DB DC DC DC 20"}},
      {'e', "", "EK", 5, {"20 DB DF DF DB 20", "20 DB DC DC DB 20", "20 DB DC DC DC 20"}},
      {'F', "F", "FF", 5, {"20 DB DE DF DF 20", "20 DB DE DC 20 20", "20 DB 20 20 20 20"}},
      {'G', "G", "GG", 5, {"20 DB DE DF DB 20", "20 DB 20 DC DC 20", "20 DB DC DC DB 20"}},
      {'H', "H", "HH", 5, {"20 DB DD 20 DB 20", "20 DB DD DB DB 20", "20 DB DD 20 DB 20"}},
      {'I', "I", "II", 4, {"20 DB DB DE 20", "20 20 DB 20 20", "20 DC DB DC 20"}},
      {'i', "", "IK", 4, {"20 20 DF 20 20", "20 DF DB 20 20", "20 DC DB DC 20"}},
      {'J', "J", "JJ", 5, {"20 DF DF DD DB 20", "20 20 20 20 DB 20", "20 DB DB DC DB 20"}},
      {'K', "K", "KK", 5, {"20 DB 20 DB DF 20", "20 DB DE DD 20 20", "20 DB 20 DB DC 20"}},
      {'L', "L", "LL", 5, {"20 DB DE 20 20 20", "20 DB DE 20 20 20", "20 DB DE DC DC 20"}},
      {'M', "M", "MM", 5, {"20 DB DD DE DB 20", "20 DB DE DD DB 20", "20 DB 20 20 DB 20"}},
      {'N', "N", "NN", 5, {"20 DB DC 20 DB 20", "20 DB DE DD DB 20", "20 DB 20 DF DB 20"}},
      {'O', "O", "OO", 5, {"20 DB DD DF DB 20", "20 DB DD 20 DB 20", "20 DB DB DC DB 20"}},
      {'P', "P", "PP", 5, {"20 DB DE DF DB 20", "20 DB DE 20 DB 20", "20 DB 20 DF DF 20"}},
      {'Q', "Q", "QQ", 5, {"20 DB DB DF DB 20", "20 DB 20 20 DB 20", "20 DB DC DE DC 20"}},
      {'R', "R", "RR", 5, {"20 DB DF DF DB 20", "20 DB 20 DC DD 20", "20 DB DF DF DB 20"}},
      {'S', "S", "SS", 5, {"20 DB DF DF DB 20", "20 DF DE DC DC 20", "20 DB DC DC DB 20"}},
      {'T', "T", "TT", 5, {"20 DF DB DE DF 20", "20 20 DB DE 20 20", "20 20 DB DE 20 20"}},
      {'U', "U", "UU", 5, {"20 DB 20 20 DB 20", "20 DB 20 20 DB 20", "20 DB DB DC DB 20"}},
      {'u', "", "UK", 5, {"20 DB 20 DB 20 20", "20 DB 20 DB 20 20", "20 DB DC DB DC 20"}},
      {'V', "V", "VV", 5, {"20 DB 20 20 DB 20", "20 DE DD DC DD 20", "20 20 DE DB 20 20"}},
      {'W', "W", "WW", 5, {"20 DB 20 20 DB 20", "20 DB DE DD DB 20", "20 DE DD DE DD 20"}},
      {'X', "X", "XX", 5, {"20 DB DD DE DB 20", "20 20 DC DF 20 20", "20 DB DD DE DB 20"}},
      {'Y', "Y", "YY", 5, {"20 DB DD DE DB 20", "20 20 DB DB 20 20", "20 20 DE DD 20 20"}},
      {'Z', "Z", "ZZ", 5, {"20 DF DF DE DB 20", "20 20 DC DF 20 20", "20 DB DD DC DC 20"}},
      {'_', "_", "_1", 3, {"20 20 20", "20 20 20", "20 20 20"}},
      {' ', "_3", "_2", 3, {"20 20 20", "20 20 20", "20 20 20"}},
      {'.', "", "_4", 3, {"20 20 20 20", "20 20 20 20", "20 DB DB 20"}},
      {'0', "", "_00", 5, {"20 DB DF DF DB 5C", "20 DB 20 20 DB 5C", "20 DB DB DC DB 20"}},
      {'1', "", "_11", 5, {"20 20 DF DB 20 20", "20 20 20 DB 20 20", "20 DC DB DB DC 20"}},
      {'2', "", "_22", 5, {"20 DF DF DF DB 20", "20 DB DF DF DF 20", "20 DB DB DC DC 20"}},
      {'3', "", "_33", 5, {"20 DB DF DF DB 20", "20 20 20 DF DB 20", "20 DB DB DC DB 20"}},
      {'4', "", "_44", 5, {"20 DB 20 20 DB 20", "20 DB DB DC DB 20", "20 20 20 20 DB 20"}},
      {'5', "", "_55", 5, {"20 DB DF DF DF 20", "20 DF DF DF DB 20", "20 DB DB DC DB 20"}},
      {'6', "", "_66", 5, {"20 DB DF DF DF 20", "20 DB DF DF DB 20", "20 DB DB DC DB 20"}},
      {'7', "", "_77", 5, {"20 DF DF DF DB 20", "20 20 20 DB DB 20", "20 20 20 DB 20 20"}},
      {'8', "", "_88", 5, {"20 DB DF DF DB 20", "20 DB DF DF DB 20", "20 DB DB DC DB 20"}},
      {'9', "", "_99", 5, {"20 DB DF DF DB 20", "20 DB DB DC DB 20", "20 DC DC DC DB 20"}},};
// clang-format on

class BannersTest : public ToolkitFixture {};

TEST_F(BannersTest, EveryGlyphRoutineDrawsItsBytesInItsBandAfterOneClick) {
  size_t routinesSeen = 0;
  for (const auto& g : kGlyphBytes) {
    for (const bool lowerBand : {false, true}) {
      const std::string& name = lowerBand ? g.lower : g.upper;
      // A character with no routine in this band is skipped and not counted.
      if (name.empty()) continue;
      SCOPED_TRACE(name);
      ++routinesSeen;
      // Each routine starts from a freshly painted screen and a known colour, so any cell it
      // writes shows against the dots.
      paint(screen);
      screen.setColor("gr+/b");
      tone.played.clear();
      routines.call(ctx, name, {Value(30)});
      EXPECT_EQ(tone.played, std::vector<Tone>{kClick});
      // The upper band draws on rows 7 to 9, the lower on rows 12 to 14.
      const int first = lowerBand ? 12 : 7;
      for (int r = 0; r < 25; ++r) {
        std::string want(80, '.');
        if (r >= first && r < first + 3) {
          const std::string bytes = fromHex(g.rows[r - first]);
          // The glyph's bytes start at column 30, the column passed to the routine; everything
          // else must stay '.'.
          want.replace(30, bytes.size(), bytes);
        }
        EXPECT_EQ(hexed(screen.rowText(r)), hexed(want)) << "row " << r;
      }
      EXPECT_EQ(screen.at(first, 31).attr, 0x1E);  // the current colour
      // The routine must leave the caller's colour set.
      EXPECT_EQ(screen.color(), "gr+/b");
    }
  }
  // 26 capitals plus '_' and ' ' have an upper routine, and all 43 table entries have a lower one.
  EXPECT_EQ(routinesSeen, 28u + 43u);
  // A character of one banner only has no routine in the other.
  EXPECT_FALSE(routines.has("_0"));
  EXPECT_TRUE(routines.has("_"));
  EXPECT_TRUE(routines.has("_00"));
}

TEST_F(BannersTest, GlyphRoutinesHaveTheirAdvanceAndWidth) {
  // The advance moves the banner on; it is not the width (D and 0 show their
  // last column only at the end).
  for (const auto& g : kGlyphBytes) {
    const size_t width = fromHex(g.rows[0]).size();
    const int wantAdvance = g.ch == 'I' || g.ch == 'i' ? 4 : width <= 4 ? 3 : 5;
    EXPECT_EQ(g.advance, wantAdvance) << g.ch;
    paint(screen);
    const std::string text(1, g.ch);
    if (!g.lower.empty()) {
      // ALFABET1 starts the text at column 10, so for A (advance 5) the frame's right side is
      // expected at column 16 on row 11.
      routines.call(ctx, "ALFABET1", {Value(text), Value(10)});
      // The right side of the frame stands one column past the advance.
      EXPECT_EQ(uint8_t(screen.at(11, 10 + g.advance + 1).ch), 0xBB) << g.ch;
    }
  }
}

// clicks is how many glyphs were drawn; rows lists whole expected rows; cursorCol is where the
// cursor must end.
struct BannerCase {
  const char* what;
  const char* routine;
  std::string text;
  int start;
  size_t clicks;
  std::vector<std::pair<int, std::string>> rows;  // row, its 80 bytes (. for untouched)
  int cursorCol;
};

// Starts from 80 dots and writes each piece at its column, dropping bytes that fall outside 0 to
// 79 so clipped expectations can be spelled with out-of-range columns.
std::string line(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string s(80, '.');
  for (const auto& [col, bytes] : pieces)
    for (size_t i = 0; i < bytes.size(); ++i)
      if (col + int(i) >= 0 && col + int(i) < 80) s[size_t(col) + i] = bytes[i];
  return s;
}
std::string rep(char c, int n) { return std::string(size_t(n), c); }
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// Short names for the bytes the glyph rows are built from, so expected rows read as glyph pieces.
const std::string G = "\xDB", U = "\xDF", L = "\xDC", LH = "\xDD", RH = "\xDE";

// In every case the frame runs from start - 1 to start + the sum of advances + 1 and the cursor
// ends one past it: ABC at 10 sums 15, giving a frame to 26 and cursor 27; "Rp 1.500" sums 31 with
// the p skipped, giving 37 and 38; "abc" sums 0, giving corners at 9 and 11; the 17 W's overflow
// and the cursor stops at 79.
const BannerCase kBannerCases[] = {
    {"ABC at 10: glyphs at 10, 15, 20; frame 9 to 26",
     "ALFABET",
     "ABC",
     10,
     3,
     {{5, line({})},
      {6, line({{9, "\xC9" + rep('\xCD', 16) + "\xBB"}})},
      {7, line({{9, "\xBA  " + RH + LH + "  " + G + LH + U + G + " " + G + RH + U + G + " \xBA"}})},
      {10, line({{9, "\xC8" + rep('\xCD', 16) + "\xBC"}})},
      {11, line({})}},
     27},
    {"Rp 1.500 at 5: the p is skipped, seven clicks, frame 4 to 37",
     "ALFABET1",
     "Rp 1.500",
     5,
     7,
     {{11, line({{4, "\xC9" + rep('\xCD', 32) + "\xBB"}})},
      {14, line({{4, "\xBA " + G + U + U + G + "    " + L + G + G + L + " " + G + G + " " + G + G +
                         L + G + " " + G + G + L + G + " " + G + G + L + G + " \xBA"}})},
      {15, line({{4, "\xC8" + rep('\xCD', 32) + "\xBC"}})}},
     38},
    {"abc in ALFABET: no glyph, no click, edges run on to column 15",
     "ALFABET",
     "abc",
     10,
     0,
     {{6, line({{9, "\xC9\xCD\xBB" + rep('\xCD', 4)}})},
      {7, line({{9, "\xBA.\xBA"}})},
      {10, line({{9, "\xC8\xCD\xBC" + rep('\xCD', 4)}})}},
     12},
    {"only the first 17 characters",
     "ALFABET1",
     "IIIIIIIIIIIIIIIIIIIII",
     2,
     17,
     {{11, line({{1, "\xC9" + rep('\xCD', 69) + "\xBB"}})},
      {13, line({{1, "\xBA" + repeat("  \xDB ", 17) + " \xBA"}})}},
     72},
    {"ending in a space: the edges one past the corners",
     "ALFABET",
     "A ",
     10,
     2,
     {{6, line({{9, "\xC9" + rep('\xCD', 9) + "\xBB\xCD"}})},
      // column X itself (18) is never written
      {8, line({{9, "\xBA " + RH + " " + RH + LH + "   .\xBA"}})}},
     20},
    {"a final D keeps its last column",
     "ALFABET",
     "D",
     10,
     1,
     {{8, line({{9, "\xBA " + L + "  " + G + LH + "\xBA"}})}},
     17},
    {"a D followed by a glyph loses it",
     "ALFABET",
     "DI",
     10,
     2,
     {{8, line({{9, "\xBA " + L + "  " + G + "  " + G + "  \xBA"}})}},
     21},
    {"a final 0 keeps its backslashes",
     "ALFABET1",
     "0",
     10,
     1,
     {{12, line({{9, "\xBA " + G + U + U + G + "\\\xBA"}})},
      {13, line({{9, "\xBA " + G + "  " + G + "\\\xBA"}})}},
     17},
    {"the underscore is three blank columns",
     "ALFABET",
     "_",
     10,
     1,
     {{7, line({{9, "\xBA   .\xBA"}})}, {6, line({{9, "\xC9" + rep('\xCD', 4) + "\xBB\xCD"}})}},
     15},
    {"exact characters: small letters of ALFABET1 only",
     "ALFABET1",
     "bBeE",
     10,
     4,
     {{12, line({{9, "\xBA " + U + G + "   " + G + LH + U + G + " " + G + U + U + G + " " + G + LH +
                         U + U + " \xBA"}})}},
     32},
    {"past column 79: clipped, never wrapped",
     "ALFABET",
     "WWWWWWWWWWWWWWWWW",
     0,
     17,
     {{5, line({})},
      {6, line({{0, rep('\xCD', 80)}})},
      {7, repeat(" " + G + "  " + G, 16)},
      {11, line({})},
      {0, line({})}},
     79},
};

TEST_F(BannersTest, EdgeCasesDrawTheirCellsClicksColourAndCursor) {
  for (const bool colour : {true, false}) {
    for (const auto& c : kBannerCases) {
      SCOPED_TRACE(std::string(c.what) + (colour ? " [colour]" : " [monochrome]"));
      // Each case runs on a colour and a monochrome display, since ALFABET picks its frame colour
      // from the display kind.
      ctx.settings.colorDisplay = colour;
      paint(screen);
      screen.setColor("gr+/b");
      screen.setCursorShape(1);
      tone.played.clear();
      display.frames.clear();
      routines.call(ctx, c.routine, {Value(c.text), Value(c.start)});
      EXPECT_EQ(tone.played, std::vector<Tone>(c.clicks, kClick));
      for (const auto& [r, want] : c.rows) EXPECT_EQ(hexed(screen.rowText(r)), hexed(want)) << r;
      EXPECT_EQ(screen.color(), "gr+/b");
      const bool upper = std::string(c.routine) == "ALFABET";
      const int frameRow = upper ? 6 : 11;
      // ALFABET's frame attribute depends on the display kind, while ALFABET1's is the caller's
      // colour.
      const uint8_t want = upper ? (colour ? 0x03 : 0x70) : 0x1E;
      // The left side is one column before the start, clamped to 0 when the banner starts at
      // column 0.
      const int sideCol = std::max(c.start - 1, 0);
      EXPECT_EQ(screen.at(frameRow, sideCol).attr, want);
      EXPECT_EQ(screen.at(frameRow + 2, std::min(c.start + 1, 79)).attr, want);
      // ALFABET leaves the cursor shape it found, ALFABET1 leaves shape 3.
      EXPECT_EQ(screen.cursorShape(), upper ? 1 : 3);
      // The cursor ends on the frame's bottom row, four rows below its top.
      EXPECT_EQ(screen.row(), frameRow + 4);
      EXPECT_EQ(screen.col(), c.cursorCol);
      // Every click after the first showed the letters drawn so far.
      if (!upper) {
        // Each frame ALFABET1 presents has cursor shape 0, whatever shape the call ends with.
        for (const auto& f : display.frames) EXPECT_EQ(f.cursorShape, 0);
      }
    }
  }
}

TEST_F(BannersTest, LettersAppearOnePerClick) {
  paint(screen);
  // ALFABET at 10 puts A's glyph at 10, B at 15 and C at 20, so columns 11, 19 and 24 fall inside
  // them on row 9, the band's last row.
  routines.call(ctx, "ALFABET", {Value("ABC"), Value(10)});
  // Shown before each click: nothing yet, then A, then A and B.
  ASSERT_EQ(display.frames.size(), 3u);
  EXPECT_EQ(display.frames[0].rows[9][11], '.');
  EXPECT_EQ(uint8_t(display.frames[1].rows[9][11]), 0xDB);  // A's foot
  EXPECT_EQ(display.frames[1].rows[9][19], '.');            // no B yet
  EXPECT_EQ(uint8_t(display.frames[2].rows[9][19]), 0xDB);  // B
  EXPECT_EQ(display.frames[2].rows[9][24], '.');            // no C yet
  // Each click advances the test clock by the tone's length, so three clicks take three times
  // kClick.ms in microseconds.
  EXPECT_EQ(clock.nowUs(), 3 * int64_t(kClick.ms) * 1000);
}

}  // namespace
}  // namespace pos::testing
