// Damaged files: every operation ends in an RtError naming the file (never a
// crash or an endless loop), and the check lists the fault.
#include <functional>

#include "ntx_test_support.h"
#include "platform/runtime/error.h"

namespace pos::ntxtest {
namespace {

// Builds a small index, patches chosen bytes of its header or pages through little-endian helpers,
// and checks the outcome. Opening, reading and updating the damaged file must either answer or
// throw an RtError whose description starts with the file name, and checkNtxStructure must report
// a fault. Damaged builds the file and records the root page from header offset 4 and the root's
// first child, so each DamageCase patch can aim at them. Header cases must fail on open. Page
// cases patch after the cache is warm and move the counter so the reader has to look again.
void put(File& f, uint64_t at, std::initializer_list<uint8_t> bytes) {
  std::vector<uint8_t> b(bytes);
  f.writeAt(at, b.data(), b.size());
}
void put16(File& f, uint64_t at, uint16_t v) { put(f, at, {uint8_t(v), uint8_t(v >> 8)}); }
void put32(File& f, uint64_t at, uint32_t v) {
  put(f, at, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
uint32_t get32(File& f, uint64_t at) {
  uint8_t b[4] = {};
  f.readAt(at, b, 4);
  // b[0] is the lowest byte; b[3] is widened before its shift so the top bit does not land in a
  // signed int.
  return b[0] | b[1] << 8 | b[2] << 16 | uint32_t{b[3]} << 24;
}
uint16_t get16(File& f, uint64_t at) {
  uint8_t b[2] = {};
  f.readAt(at, b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// 500 entries of 8-byte keys (max 54): a root over ten leaves.
struct Damaged {
  TempDir dir;
  std::string path = dir / "d.ntx";
  uint32_t root = 0;
  uint32_t leaf = 0;  // the root's first child
  Damaged() {
    auto f = openFile(path);
    NtxIndex::build(*f, "CODE", 8, 0, randomEntries(500, 8, 500, 2));
    root = get32(*f, 4);
    // A page starts with a 16-bit count followed by 16-bit item offsets, so root + 2 holds the
    // first item's offset, and that item's first four bytes name its child page.
    leaf = get32(*f, root + get16(*f, root + 2));
  }
};

using Patch = std::function<void(File&, const Damaged&)>;
struct DamageCase {
  const char* name;
  Patch patch;
};

class NtxDamagedHeader : public ::testing::TestWithParam<DamageCase> {};

TEST_P(NtxDamagedHeader, OpenFailsNamingTheFile) {
  Damaged d;
  {
    auto f = openFile(d.path);
    GetParam().patch(*f, d);
  }
  try {
    NtxIndex::open(openFile(d.path));
    FAIL() << "opened a damaged index";
  } catch (const RtError& e) {
    // rfind from position 0 can only match at the start, so this checks that the description
    // begins with the prefix naming the file.
    EXPECT_EQ(e.description.rfind("Index file damaged: " + d.path + ": ", 0), 0u) << e.description;
    EXPECT_EQ(e.operation, "open index");
    EXPECT_EQ(e.subject, d.path);
  }
  auto f = openFile(d.path);
  EXPECT_FALSE(checkNtxStructure(*f, nullptr).empty());
}

// Each case breaks one header field or the file's length. keySizeTooBig also sets the item size to
// 408 = 400 + 8, so the two stay consistent and only the key size itself is wrong. halfAboveMax
// writes 55, one above the maximum of 54 given for this file.
INSTANTIATE_TEST_SUITE_P(
    Headers, NtxDamagedHeader,
    ::testing::Values(
        DamageCase{"signature", [](File& f, const Damaged&) { put16(f, 0, 5); }},
        DamageCase{"keySizeZero", [](File& f, const Damaged&) { put16(f, 14, 0); }},
        DamageCase{"keySizeTooBig",
                   [](File& f, const Damaged&) { put16(f, 14, 400), put16(f, 12, 408); }},
        DamageCase{"itemSize", [](File& f, const Damaged&) { put16(f, 12, 17); }},
        DamageCase{"maxTooBig", [](File& f, const Damaged&) { put16(f, 18, 60); }},
        DamageCase{"maxZero", [](File& f, const Damaged&) { put16(f, 18, 0); }},
        DamageCase{"halfAboveMax", [](File& f, const Damaged&) { put16(f, 20, 55); }},
        DamageCase{"rootOffPage", [](File& f, const Damaged& d) { put32(f, 4, d.root + 10); }},
        DamageCase{"rootBeyondEnd", [](File& f, const Damaged&) { put32(f, 4, 1024 * 1000); }},
        DamageCase{"rootZero", [](File& f, const Damaged&) { put32(f, 4, 0); }},
        DamageCase{"freeListOffPage", [](File& f, const Damaged&) { put32(f, 8, 0x123); }},
        DamageCase{"shortFile", [](File& f, const Damaged&) { f.truncate(700); }},
        DamageCase{"emptyFile", [](File& f, const Damaged&) { f.truncate(0); }}),
    [](const auto& info) { return std::string(info.param.name); });

class NtxDamagedPage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(NtxDamagedPage, OperationsThrowOrAnswerButNeverCrash) {
  Damaged d;
  auto ix = NtxIndex::open(openFile(d.path));
  ix->all();  // a warm cache must not hide the damage
  {
    auto f = openFile(d.path);
    GetParam().patch(*f, d);
    put16(*f, 2, 500);  // as a writer would: move the counter on
  }
  using Op = std::function<void()>;
  // Each op may return normally or throw RtError; any other exception, a crash or a hang fails the
  // test.
  const Op ops[] = {
      [&] { ix->seek("A"); },
      [&] { ix->first(); },
      [&] { ix->last(); },
      [&] {
        ix->next({"M", 0});
      },
      [&] {
        ix->prev({"M", 0});
      },
      [&] {
        std::vector<uint32_t> recnos;
        ix->recnosAfter(std::nullopt, 1000, recnos);
      },
      [&] {
        ix->insert({"ABCDEFGH", 7777});
      },
      [&] {
        ix->remove({"ABCDEFGH", 7777});
      },
  };
  for (const Op& op : ops) {
    try {
      op();
    } catch (const RtError& e) {
      EXPECT_EQ(e.description.rfind("Index file damaged: " + d.path + ": ", 0), 0u)
          << e.description;
    }
  }
  // A full walk visits every page, so it must reach the damage whichever pages the single ops
  // above happened to avoid.
  EXPECT_THROW(ix->all(), RtError);
  auto f = openFile(d.path);
  std::vector<NtxEntry> seen;
  EXPECT_FALSE(checkNtxStructure(*f, &seen).empty());
}

// With 8-byte keys an item is 16 bytes. tooManyKeys writes 55, one over the max of 54.
// offsetOutside puts item 3 at 1020, so it runs past the 1024-byte page. root + 4 and root + 6
// hold the second and third items' offsets. childIsRoot points all ten of the root's children back
// at the root itself.
INSTANTIATE_TEST_SUITE_P(
    Pages, NtxDamagedPage,
    ::testing::Values(
        DamageCase{"tooManyKeys", [](File& f, const Damaged& d) { put16(f, d.leaf, 55); }},
        DamageCase{"offsetOutside",
                   [](File& f, const Damaged& d) { put16(f, d.leaf + 2 + 2 * 3, 1020); }},
        DamageCase{
            "childOffPage",
            [](File& f, const Damaged& d) { put32(f, d.root + get16(f, d.root + 4), d.leaf + 1); }},
        DamageCase{"childBeyondEnd",
                   [](File& f, const Damaged& d) {
                     put32(f, d.root + get16(f, d.root + 4), 1024 * 5000);
                   }},
        DamageCase{"childIsRoot",
                   [](File& f, const Damaged& d) {
                     for (int i = 0; i < 10; ++i)
                       put32(f, d.root + get16(f, d.root + 2 + 2 * i), d.root);
                   }},
        DamageCase{"leafAndInteriorMixed",
                   [](File& f, const Damaged& d) { put32(f, d.root + get16(f, d.root + 6), 0); }},
        DamageCase{
            "leafPointsUp",
            [](File& f, const Damaged& d) { put32(f, d.leaf + get16(f, d.leaf + 2), d.root); }},
        DamageCase{"pagesCutOff", [](File& f, const Damaged& d) { f.truncate(d.root); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys out of order inside a leaf would lead a walk back: a walk by steps
// and one by runs of entries both stop at them, naming the file.
TEST(NtxDamagedOrder, AWalkStopsAtKeysOutOfOrder) {
  Damaged d;
  {
    auto f = openFile(d.path);
    // Swapping the offsets of items 1 and 4 reorders the leaf without changing any key bytes.
    const uint16_t a = get16(*f, d.leaf + 2 + 2 * 1), b = get16(*f, d.leaf + 2 + 2 * 4);
    put16(*f, d.leaf + 2 + 2 * 1, b);
    put16(*f, d.leaf + 2 + 2 * 4, a);
  }
  auto ix = NtxIndex::open(openFile(d.path));
  auto expectOutOfOrder = [&](const std::function<void()>& walk, const char* how) {
    try {
      walk();
      ADD_FAILURE() << how << ": no fault found";
    } catch (const RtError& e) {
      EXPECT_EQ(e.description.rfind("Index file damaged: " + d.path + ": ", 0), 0u) << how;
      EXPECT_NE(e.description.find("out of order"), std::string::npos) << e.description;
    }
  };
  // Stepping with next from first must reach the swapped pair and throw.
  expectOutOfOrder([&] { for (auto e = ix->first(); e; e = ix->next(*e)) {} }, "steps");
  // Runs of 3 need many calls; 1000 exceeds the 500 entries, so a single call covers the whole
  // tree.
  for (size_t n : {size_t(3), size_t(1000)}) {
    expectOutOfOrder(
        [&] {
          std::vector<uint32_t> recnos;
          std::optional<NtxEntry> at;
          // The loop only ends on a short run, so without the thrown error it would run to the end
          // of the index.
          do {
            if (auto last = ix->recnosAfter(at, n, recnos)) at = last;
          } while (recnos.size() == n);
        },
        "runs");
  }
}

TEST(NtxDamagedFreeList, LoopIsRefusedAndTreeStaysReadable) {
  Damaged d;
  {
    auto f = openFile(d.path);
    // The new page sits at the current end of file, outside the tree.
    const uint32_t loop = static_cast<uint32_t>(f->size());
    put32(*f, loop, loop);  // a free page whose next free page is itself
    // Writing the page's last four bytes extends the file by a whole 1024-byte page.
    put32(*f, loop + 1020, 0);
    // Header offset 8 is set to make this page the head of the free list.
    put32(*f, 8, loop);
  }
  auto ix = NtxIndex::open(openFile(d.path));
  // Enough inserts that some split needs two new pages at once.
  size_t done = 0;
  try {
    for (auto& e : randomEntries(200, 8, 200, 77)) {
      ix->insert({e.key, e.recno + 1000});
      // done counts only inserts that finished, so the expected size after the refused one is
      // exact.
      ++done;
    }
    FAIL() << "free-list loop not noticed";
  } catch (const RtError& e) {
    EXPECT_NE(e.description.find("free list"), std::string::npos) << e.description;
  }
  // The failed split never reached the header: the tree is the one before it.
  auto again = NtxIndex::open(openFile(d.path));
  // 500 built entries plus each insert that completed before the refused split.
  EXPECT_EQ(again->all().size(), 500 + done);
}

}  // namespace
}  // namespace pos::ntxtest
