/*
 * Checks the exact byte streams that barcodeBytes builds, by comparing them with streams assembled
 * from hand-written pieces. Each stream is built in order: a fixed head, then pairs of passes,
 * then a fixed tail, then, when text is asked for, a CR LF, an indent of blanks and the text. Each
 * pass is one graphics command per character followed by a CR, and the second pass of a pair also
 * sends a feed. The height sets the number of passes, and odd heights return an empty optional.
 * The indent and the Code 39 column patterns come from barcodeIndent and code39::pattern.
 */
#include "reports/barcode_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/code39.h"

namespace pos {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends b to a copy of a, so that whole streams can be written as one sum of pieces.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Concatenates n copies of b; for n of zero or less the result is empty.
Bytes repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out = out + b;
  return out;
}

// The opening bytes that every stream shares, whatever its text, height or text flag.
const Bytes kHead = {0x0D, 0x0A, 0x1B, 0x33, 0x02, 0x0D, 0x0A, 0x0D};
const Bytes kFeed = {0x1B, 0x4A, 0x12, 0x20};
// The closing bytes that follow the last pass; the optional text line comes after them.
const Bytes kTail = {0x1B, 0x32, 0x1B, 0x45};
const Bytes kCR = {0x0D};
const Bytes kCRLF = {0x0D, 0x0A};

// ESC L 21 0, the 19 columns written out by hand, the two-column gap.
const Bytes kOne = {0x1B, 0x4C, 0x15, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
                    0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
// Built the same way as kOne: the command, the 19 pattern columns of the frame character, then the
// two-column gap.
const Bytes kStar = {0x1B, 0x4C, 0x15, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF,
                     0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00};

// Unwraps barcodeBytes and flags a refused stream as a test failure, so comparisons need no
// optional handling; a refusal compares as an empty stream.
Bytes stream(const std::string& t, int height, bool withText) {
  auto b = barcodeBytes(t, height, withText);
  EXPECT_TRUE(b) << t << " height " << height;
  return b ? *b : Bytes{};
}

TEST(BarcodeStream, CompleteStreamsWrittenOutByHand) {
  // "1" at height 2: four passes, a feed after the second and the fourth.
  EXPECT_EQ(stream("1", 2, true), kHead + kOne + kCR + kOne + kFeed + kCR + kOne + kCR + kOne +
                                      kFeed + kCR + kTail + kCRLF + text("1"));
  // "*1*" at height 0 (one band), no text line.
  const Bytes band = kStar + kOne + kStar;
  // Height 0 still gives one pair of passes, and each band holds three commands, one per
  // character, in text order.
  EXPECT_EQ(stream("*1*", 0, false), kHead + band + kCR + band + kFeed + kCR + kTail);
  // An empty text: the passes only move the paper; the text line is empty.
  EXPECT_EQ(stream("", 8, true), kHead + repeat(kCR + kFeed + kCR, 8) + kTail + kCRLF);
}

// The rule the table pins down: passes = 2 × |height|, with 0 counting as one band (2 passes), so
// -4 gives 8 and 40 gives 80; any odd height, positive or negative, is refused.
TEST(BarcodeStream, HeightGivesThePassesAndOddHeightsSendNothing) {
  struct Case {
    int height;
    int passes;  // 0: refused
  } cases[] = {{0, 2},   {2, 4}, {4, 8}, {8, 16}, {-4, 8}, {-2, 4},
               {40, 80}, {1, 0}, {3, 0}, {-3, 0}, {7, 0},  {-1, 0}};
  const Bytes band = kOne;
  for (const auto& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    // Passing false for the text flag keeps the expected stream to head, passes and tail only.
    const auto b = barcodeBytes("1", c.height, false);
    if (!c.passes) {
      EXPECT_FALSE(b);
      continue;
    }
    ASSERT_TRUE(b);
    // Each repeated unit is one pair of passes, so passes/2 units are expected.
    EXPECT_EQ(*b, kHead + repeat(band + kCR + band + kFeed + kCR, c.passes / 2) + kTail);
  }
}

// Counts occurrences of needle in hay, overlapping ones included, by comparing at every start
// offset.
size_t count(const Bytes& hay, const Bytes& needle) {
  size_t n = 0;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (std::equal(needle.begin(), needle.end(), hay.begin() + long(i))) ++n;
  return n;
}

TEST(BarcodeStream, FiveCharactersAtTheDefaultHeight) {
  const Bytes b = stream("ABCDE", kBarcodeDefaultHeight, true);
  EXPECT_EQ(count(b, {0x1B, 0x4C, 0x15, 0x00}), 80u);
  EXPECT_EQ(count(b, kFeed), 8u);
  // Worked size: 5 characters × 16 passes = 80 commands of 25 bytes (4 command bytes, 19 columns,
  // 2 gap), 8 feeds of 4 bytes, 16 CRs. After the tail come a CR LF (2), the indent
  // barcodeIndent(5) = 2, and the 5 text bytes.
  const size_t graphics = 80 * 25, feeds = 8 * 4, crs = 16;
  EXPECT_EQ(b.size(), kHead.size() + graphics + feeds + crs + kTail.size() + 2 + 2 + 5);
}

TEST(BarcodeStream, TextsAreEncodedAndPrintedInCapitals) {
  struct Case {
    std::string in, shown;
  } cases[] = {{"abc-12", "ABC-12"}, {"*123*", "*123*"}, {"x y.z", "X Y.Z"}, {"$/+%", "$/+%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const Bytes b = stream(c.in, 2, true);
    // Lower case is turned to capitals before encoding, so a lower-case text and its capitalised
    // form give byte-identical streams.
    EXPECT_EQ(b, stream(c.shown, 2, true));
    Bytes band;
    for (char ch : c.shown) {
      const auto p = code39::pattern(ch);
      // Every character's command is the same 4-byte header, the 19 pattern bytes and two zero gap
      // columns.
      band = band + Bytes{0x1B, 0x4C, 0x15, 0x00} + Bytes(p.begin(), p.end()) + Bytes{0, 0};
    }
    EXPECT_EQ(b, kHead + repeat(band + kCR + band + kFeed + kCR, 2) + kTail + kCRLF +
                     Bytes(size_t(barcodeIndent(c.shown.size())), 0x20) + text(c.shown));
  }
}

// Each case is (text length, indent). The indent counts the odd numbers from 3 up to the length,
// leaving out 15 and 25. For length 17: 3,5,…,17 is 8 numbers, less 15, gives 7. For length 45: 22
// numbers less two gives 20.
TEST(BarcodeStream, IndentCountsOddPositionsFromThreeButNotFifteenOrTwentyFive) {
  const std::pair<size_t, int> cases[] = {{0, 0},   {1, 0},   {2, 0},   {3, 1},   {4, 1},  {5, 2},
                                          {8, 3},   {13, 6},  {14, 6},  {15, 6},  {16, 6}, {17, 7},
                                          {24, 10}, {25, 10}, {26, 10}, {27, 11}, {45, 20}};
  for (auto [n, indent] : cases) EXPECT_EQ(barcodeIndent(n), indent) << "length " << n;
}

// A character outside the set keeps its place: the same command and size, a
// solid bar instead of a pattern, and the character itself in the text line.
TEST(BarcodeStream, CharactersOutsideTheSetKeepTheirPlaceAnywhereInTheText) {
  // Same command and length as a coded character (25 bytes), with all 19 columns inked.
  const Bytes solid = Bytes{0x1B, 0x4C, 0x15, 0x00} + Bytes(19, 0xFF) + Bytes{0, 0};
  for (const std::string t : {"#", "#1", "1#", "1#*"}) {
    SCOPED_TRACE(t);
    Bytes band;
    // '#' stands for any character outside the set; '1' and '*' use the hand-written patterns
    // above.
    for (char ch : t) band = band + (ch == '#' ? solid : ch == '1' ? kOne : kStar);
    EXPECT_EQ(stream(t, 0, true), kHead + band + kCR + band + kFeed + kCR + kTail + kCRLF +
                                      Bytes(size_t(barcodeIndent(t.size())), 0x20) + text(t));
  }
}

}  // namespace
}  // namespace pos
