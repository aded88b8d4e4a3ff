// Inserting and removing: random runs against a sorted model with the
// structural check after every batch, and what a single change writes.
#include <set>

#include "ntx_test_support.h"
#include "platform/runtime/error.h"

namespace pos::ntxtest {
namespace {

struct RunCase {
  const char* name;
  uint16_t keySize;
  size_t start;     // entries built before the run
  size_t distinct;  // few distinct keys = long runs of equal keys
  int batches;
  int perBatch;
};

class NtxUpdateRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(NtxUpdateRun, MatchesModelAndStaysSound) {
  const RunCase c = GetParam();
  TempDir dir;
  std::mt19937 rng(c.keySize * 1000 + c.start);
  auto pool = randomEntries(c.start + c.batches * c.perBatch, c.keySize, c.distinct, 3, true);
  std::multiset<Flat> model;
  std::vector<NtxEntry> initial(pool.begin(), pool.begin() + c.start);
  for (const auto& e : initial) model.insert(flat(e));
  auto ix = buildAndOpen(dir / "u.ntx", c.keySize, initial);
  size_t nextNew = c.start;

  for (int b = 0; b < c.batches; ++b) {
    // Early batches grow the index, later ones shrink it again.
    const int growPercent = b < c.batches / 2 ? 70 : 25;
    for (int i = 0; i < c.perBatch; ++i) {
      if (static_cast<int>(rng() % 100) < growPercent || model.empty()) {
        const NtxEntry& e = pool[nextNew++ % pool.size()];
        ix->insert(e);
        model.insert(flat(e));
      } else if (rng() % 10 == 0) {
        EXPECT_FALSE(ix->remove({std::string(c.keySize, '\x01'), 7}));
      } else {
        auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
        ASSERT_TRUE(ix->remove({it->first, it->second}));
        model.erase(it);
      }
    }
    std::vector<NtxEntry> seen;
    ASSERT_EQ(checkNtxStructure(ix->file(), &seen), std::vector<std::string>{}) << "batch " << b;
    ASSERT_EQ(flat(seen), std::vector<Flat>(model.begin(), model.end())) << "batch " << b;
  }
  EXPECT_EQ(flat(ix->all()), std::vector<Flat>(model.begin(), model.end()));
}

INSTANTIATE_TEST_SUITE_P(Runs, NtxUpdateRun,
                         ::testing::Values(RunCase{"fromEmptyEqualKeys", 4, 0, 12, 12, 250},
                                           RunCase{"fromBuiltDistinct", 13, 2000, 100000, 10, 300},
                                           RunCase{"deepTwoKeyPages", 250, 30, 40, 10, 60},
                                           RunCase{"smallestKeys", 1, 500, 30, 10, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NtxUpdate, EqualKeysStayInRecordOrder) {
  TempDir dir;
  auto ix = buildAndOpen(dir / "eq.ntx", 4, {{"SAME", 5}, {"SAME", 9}});
  ix->insert({"SAME", 7});
  ix->insert({"SAME", 3});
  ix->insert({"SAME", 12});
  EXPECT_EQ(flat(ix->all()),
            (std::vector<Flat>{{"SAME", 3}, {"SAME", 5}, {"SAME", 7}, {"SAME", 9}, {"SAME", 12}}));
  EXPECT_EQ(flat(ix->seek("SA")), (Flat{"SAME", 3}));
}

uint16_t le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

TEST(NtxUpdate, InPlaceChangeShiftsOffsetsNotItems) {
  TempDir dir;
  auto ix = buildAndOpen(dir / "p.ntx", 4, {{"B000", 1}, {"D000", 2}, {"F000", 3}});
  auto page = [&] {
    std::string p(1024, '\0');
    ix->file().readAt(1024, p.data(), p.size());
    return p;
  };
  const std::string before = page();
  const uint16_t counter = ix->header().counter;
  ix->insert({"C000", 4});
  const std::string after = page();

  EXPECT_EQ(ix->file().size(), 2048u);
  EXPECT_EQ(ix->header().counter, counter + 1);
  EXPECT_EQ(le16(after, 0), 4);
  // The old items keep their slots: entries 0, 2, 3 are the old 0, 1, 2.
  EXPECT_EQ(le16(after, 2), le16(before, 2));
  EXPECT_EQ(le16(after, 6), le16(before, 4));
  EXPECT_EQ(le16(after, 8), le16(before, 6));
  for (int i : {0, 1, 2}) {
    uint16_t slot = le16(before, 2 + 2 * i);
    EXPECT_EQ(after.substr(slot, 12), before.substr(slot, 12));
  }
  // All 71 entries remain distinct slots.
  std::set<uint16_t> slots;
  for (int i = 0; i <= 70; ++i) slots.insert(le16(after, 2 + 2 * i));
  EXPECT_EQ(slots.size(), 71u);
  EXPECT_EQ(after.substr(le16(after, 4) + 8, 4), "C000");

  ASSERT_TRUE(ix->remove({"B000", 1}));
  EXPECT_EQ(flat(ix->all()), (std::vector<Flat>{{"C000", 4}, {"D000", 2}, {"F000", 3}}));
  EXPECT_EQ(checkNtxStructure(ix->file(), nullptr), std::vector<std::string>{});
}

TEST(NtxUpdate, FreedPagesAreReused) {
  TempDir dir;
  auto entries = randomEntries(4000, 8, 4000, 9);
  auto ix = buildAndOpen(dir / "f.ntx", 8, {entries.begin(), entries.begin() + 2000});
  for (size_t i = 0; i < 1500; ++i) ASSERT_TRUE(ix->remove(entries[i]));
  EXPECT_NE(ix->header().freeList, 0u);
  const uint64_t size = ix->file().size();
  for (size_t i = 2000; i < 3000; ++i) ix->insert(entries[i]);
  EXPECT_LE(ix->file().size(), size);
  EXPECT_EQ(checkNtxStructure(ix->file(), nullptr), std::vector<std::string>{});
}

TEST(NtxUpdate, RefusesKeysOfTheWrongLength) {
  TempDir dir;
  auto ix = buildAndOpen(dir / "k.ntx", 4, {{"AAAA", 1}});
  EXPECT_THROW(ix->insert({"AAAAA", 2}), RtError);
  EXPECT_THROW(ix->remove({"AA", 1}), RtError);
  EXPECT_EQ(flat(ix->all()), (std::vector<Flat>{{"AAAA", 1}}));
}

}  // namespace
}  // namespace pos::ntxtest
