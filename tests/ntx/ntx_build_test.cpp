// Building: the exact bytes of a small index, tree shapes at page
// boundaries, big indexes with many equal keys, and rebuilding in place.
#include <cstring>

#include "ntx_test_support.h"
#include "platform/runtime/error.h"

namespace pos::ntxtest {
namespace {

// Reads the whole file into a string for byte comparisons.
std::string readAll(const std::string& path) {
  auto f = openFile(path);
  std::string s(f->size(), '\0');
  f->readAt(0, s.data(), s.size());
  return s;
}

// Little-endian writers, matching the file's byte order.
void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// For 4-byte keys there are 70 max keys and 12-byte items, and the offset array's 71 entries end
// at 0x90. The sorted entries are A001/2, B002/1 and B002/3 in one root leaf, whose child offsets
// stay zero. With the header, that makes a 2048-byte file.
TEST(NtxBuild, SmallExampleByteForByte) {
  TempDir dir;
  auto f = openFile(dir / "code.ntx");
  NtxIndex::build(*f, "CODE", 4, 0, {{"B002", 1}, {"A001", 2}, {"B002", 3}});

  std::string want(2048, '\0');
  put16(want, 0, 6);      // signature
  put16(want, 2, 1);      // counter of a new file
  put32(want, 4, 0x400);  // root
  put16(want, 12, 12);    // item size
  put16(want, 14, 4);     // key size
  put16(want, 18, 70);    // max keys
  put16(want, 20, 35);    // half
  std::memcpy(&want[22], "CODE", 4);
  put16(want, 0x400, 3);
  // Every slot, used or not, points at its own item in order.
  for (int i = 0; i <= 70; ++i) put16(want, 0x402 + 2 * i, static_cast<uint16_t>(0x90 + 12 * i));
  const std::pair<uint32_t, const char*> items[] = {{2, "A001"}, {1, "B002"}, {3, "B002"}};
  for (int i = 0; i < 3; ++i) {
    put32(want, 0x490 + 12 * i + 4, items[i].first);
    std::memcpy(&want[0x490 + 12 * i + 8], items[i].second, 4);
  }
  EXPECT_EQ(readAll(dir / "code.ntx"), want);
}

struct ShapeCase {
  uint16_t keySize;
  size_t count;
  size_t distinct;
};

// max 42 for 13-byte keys: 42 fills the root, 43 splits it, 1848 fills two
// levels, 1849 needs a third; max 2 for 250-byte keys makes deep trees.
class NtxBuildShape : public ::testing::TestWithParam<ShapeCase> {};

// Checks the order two ways, through the index's own walk and the structure checker. It also
// checks that the file is whole pages, and that an empty index is still a header plus one empty
// root page.
TEST_P(NtxBuildShape, WalksBackSortedAndSound) {
  const ShapeCase c = GetParam();
  TempDir dir;
  auto entries = randomEntries(c.count, c.keySize, c.distinct, 7 + c.count);
  auto ix = buildAndOpen(dir / "i.ntx", c.keySize, entries);
  EXPECT_EQ(flat(ix->all()), sortedFlat(entries));
  std::vector<NtxEntry> checked;
  EXPECT_EQ(checkNtxStructure(ix->file(), &checked), std::vector<std::string>{});
  EXPECT_EQ(flat(checked), sortedFlat(entries));
  EXPECT_EQ(ix->file().size() % 1024, 0u);
  if (c.count == 0) {
    EXPECT_EQ(ix->file().size(), 2048u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NtxBuildShape,
                         ::testing::Values(ShapeCase{13, 0, 1}, ShapeCase{13, 1, 1},
                                           ShapeCase{13, 42, 42}, ShapeCase{13, 43, 43},
                                           ShapeCase{13, 85, 85}, ShapeCase{13, 86, 3},
                                           ShapeCase{13, 1848, 2000}, ShapeCase{13, 1849, 2000},
                                           ShapeCase{13, 5000, 5000}, ShapeCase{1, 91, 5},
                                           ShapeCase{250, 1, 1}, ShapeCase{250, 3, 3},
                                           ShapeCase{250, 200, 50}, ShapeCase{330, 100, 10}));

TEST(NtxBuild, HundredThousandEqualAndHighKeys) {
  TempDir dir;
  // Large entry set passed to randomEntries with its high-bytes flag set, checked the same three
  // ways as the shapes.
  auto entries = randomEntries(100000, 10, 300, 42, /*highBytes=*/true);
  auto ix = buildAndOpen(dir / "big.ntx", 10, entries);
  std::vector<NtxEntry> checked;
  EXPECT_EQ(checkNtxStructure(ix->file(), &checked), std::vector<std::string>{});
  EXPECT_EQ(flat(checked), sortedFlat(entries));
  EXPECT_EQ(flat(ix->all()), flat(checked));
}

// Reads the counter from header bytes 2 and 3, low byte first.
uint16_t counterOf(const std::string& path) {
  std::string s = readAll(path);
  return static_cast<uint16_t>(static_cast<uint8_t>(s[2]) | static_cast<uint8_t>(s[3]) << 8);
}

// Rebuilding with one entry over 3000 raises the counter from 1 to 2. It also shrinks the file to
// two pages, so no old pages stay behind.
TEST(NtxBuild, RebuildInPlaceMovesCounterOnAndLeavesNoStalePages) {
  TempDir dir;
  const std::string path = dir / "r.ntx";
  { buildAndOpen(path, 8, randomEntries(3000, 8, 3000, 1)); }
  const uint64_t bigSize = openFile(path)->size();
  EXPECT_EQ(counterOf(path), 1);

  // A process that has the file open sees the rebuild through its handle.
  auto reader = NtxIndex::open(openFile(path));
  // This handle is opened before the rebuild and is read again after it.
  ASSERT_EQ(reader->all().size(), 3000u);
  { buildAndOpen(path, 8, {{"ZZZZZZZZ", 9}}); }
  EXPECT_EQ(counterOf(path), 2);
  EXPECT_EQ(openFile(path)->size(), 2048u);
  EXPECT_LT(2048u, bigSize);
  EXPECT_EQ(flat(reader->all()), (std::vector<Flat>{{"ZZZZZZZZ", 9}}));
}

TEST(NtxBuild, CounterStartsAtOneOnGarbageAndWrapsAfterMax) {
  TempDir dir;
  const std::string path = dir / "g.ntx";
  {
    auto f = openFile(path);
    std::string junk(5000, 'x');
    f->writeAt(0, junk.data(), junk.size());
    // The old bytes are not a valid header, so the counter starts at 1.
    NtxIndex::build(*f, "A", 4, 0, {});
  }
  EXPECT_EQ(counterOf(path), 1);
  {
    auto f = openFile(path);
    const uint8_t max[2] = {0xFF, 0xFF};
    // Puts the largest counter in place; the rebuild wraps it to 0.
    f->writeAt(2, max, 2);
    NtxIndex::build(*f, "A", 4, 0, {});
  }
  EXPECT_EQ(counterOf(path), 0);
}

TEST(NtxBuild, RefusesWhatNoPageCanHold) {
  TempDir dir;
  auto f = openFile(dir / "bad.ntx");
  // The refusals are a key shorter than the key size, key sizes 331 and 0, and a 256-character
  // expression.
  EXPECT_THROW(NtxIndex::build(*f, "A", 4, 0, {{"ABC", 1}}), RtError);
  EXPECT_THROW(NtxIndex::build(*f, "A", 331, 0, {}), RtError);
  EXPECT_THROW(NtxIndex::build(*f, "A", 0, 0, {}), RtError);
  EXPECT_THROW(NtxIndex::build(*f, std::string(256, 'A'), 4, 0, {}), RtError);
  EXPECT_EQ(f->size(), 0u);  // refused before anything was written
}

}  // namespace
}  // namespace pos::ntxtest
