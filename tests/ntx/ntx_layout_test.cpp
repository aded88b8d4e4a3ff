// Indexes laid out by another writer: read them, seek in them, update them.
#include <set>

#include "layout_writer.h"
#include "ntx_test_support.h"

namespace pos::ntxtest {
namespace {

// Opens indexes produced by writeLayout, a separate writer, and checks reading, seeking and
// updating against a sorted model. writeLayout can order pages differently, shuffle item slots,
// leave junk in free slots, chain free pages, and use other page sizes or signatures. Each
// LayoutCase pairs a Layout built by make with an entry count; the fixture writes the file, keeps
// the root writeLayout returns, and opens the index over it. structuralFaults drops the two faults
// that such a writer leaves in pages nobody touched, so what remains after updates must be empty.
struct LayoutCase {
  const char* name;
  Layout layout;
  size_t count;
};

class NtxForeignLayout : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    entries_ = randomEntries(GetParam().count, 6, 40, 21, true);
    auto f = openFile(dir_ / "foreign.ntx");
    root_ = writeLayout(*f, 6, entries_, GetParam().layout);
    ix_ = NtxIndex::open(std::move(f));
  }
  TempDir dir_;
  std::vector<NtxEntry> entries_;
  uint32_t root_ = 0;
  std::unique_ptr<NtxIndex> ix_;
};

// Faults that a foreign writer's own choices leave in pages we never touched.
std::vector<std::string> structuralFaults(File& f) {
  std::vector<std::string> out;
  for (auto& fault : checkNtxStructure(f, nullptr))
    if (fault.find("fewer than half") == std::string::npos &&
        fault.find("not a free slot") == std::string::npos)
      out.push_back(fault);
  return out;
}

TEST_P(NtxForeignLayout, ReadsAndSeeksLikeTheModel) {
  const std::vector<Flat> model = sortedFlat(entries_);
  EXPECT_EQ(ix_->header().root, root_);
  EXPECT_EQ(flat(ix_->all()), model);
  std::vector<Flat> forward;
  for (auto e = ix_->first(); e; e = ix_->next(*e)) forward.push_back(flat(*e));
  EXPECT_EQ(forward, model);
  for (const Flat& e : model) {
    // The model is sorted, so the first entry sharing the three-byte prefix is what seek must
    // return, with the lowest record number among equal keys.
    auto it = std::find_if(model.begin(), model.end(), [&](const Flat& m) {
      return m.first.compare(0, 3, e.first, 0, 3) == 0;
    });
    ASSERT_EQ(flat(ix_->seek(e.first.substr(0, 3))), *it);
  }
  // emptyWithFreeList has no entries, and last() then has nothing to compare against.
  if (!model.empty()) {
    EXPECT_EQ(flat(ix_->last()), model.back());
  }
}

TEST_P(NtxForeignLayout, UpdatesKeepTreeAndForeignHeaderBytes) {
  std::multiset<Flat> model;
  for (const auto& e : entries_) model.insert(flat(e));
  auto extra = randomEntries(400, 6, 40, 99, true);
  std::mt19937 rng(5);
  for (size_t i = 0; i < extra.size(); ++i) {
    NtxEntry e = extra[i];
    e.recno += 100000;
    ix_->insert(e);
    model.insert(flat(e));
    if (i % 2 == 1) {
      // The entry to remove is picked by position in the multiset, so it is always one the index
      // holds.
      auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
      ASSERT_TRUE(ix_->remove({it->first, it->second}));
      model.erase(it);
    }
  }
  EXPECT_EQ(flat(ix_->all()), std::vector<Flat>(model.begin(), model.end()));
  EXPECT_EQ(structuralFaults(ix_->file()), std::vector<std::string>{});
  uint8_t b = 0;
  // The update path must leave this header byte as writeLayout wrote it.
  ix_->file().readAt(kForeignHeaderByte, &b, 1);
  EXPECT_EQ(b, 0xAB);
  // 400 inserts plus 200 removals (odd i only) make 600 changes, each moving the counter by one;
  // the cast wraps the sum to 16 bits as the header holds it.
  EXPECT_EQ(ix_->header().counter, static_cast<uint16_t>(GetParam().layout.counter + 600));
}

// maxKeys and signature default to 0 and 6; only smallPagesOldSignature passes its own values, 4
// and 3.
Layout make(PageOrder order, bool shuffle, bool junk, int freePages, uint16_t maxKeys = 0,
            uint16_t signature = 6) {
  Layout l;
  l.order = order;
  l.shuffleSlots = shuffle;
  l.junkFreeEntries = junk;
  l.freePages = freePages;
  l.maxKeys = maxKeys;
  l.signature = signature;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NtxForeignLayout,
    ::testing::Values(
        LayoutCase{"plain", make(PageOrder::RootFirst, false, false, 0), 700},
        LayoutCase{"rootLast", make(PageOrder::RootLast, false, false, 0), 700},
        LayoutCase{"shuffledSlots", make(PageOrder::RootLast, true, false, 0), 700},
        LayoutCase{"junkFreeEntries", make(PageOrder::Shuffled, true, true, 0), 700},
        LayoutCase{"freeList", make(PageOrder::Shuffled, true, false, 6), 700},
        LayoutCase{"smallPagesOldSignature", make(PageOrder::Shuffled, true, false, 3, 4, 3), 300},
        LayoutCase{"emptyWithFreeList", make(PageOrder::RootLast, false, false, 2), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NtxForeignLayoutCheck, CheckerNamesJunkOffsetArrays) {
  TempDir dir;
  auto f = openFile(dir / "junk.ntx");
  writeLayout(*f, 6, randomEntries(10, 6, 10, 1), make(PageOrder::RootFirst, false, true, 0));
  auto faults = checkNtxStructure(*f, nullptr);
  // A freshly written file whose only oddity is junk in free slots must yield exactly one fault,
  // of that kind.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("not a free slot"), std::string::npos) << faults[0];
}

TEST(NtxForeignLayoutCheck, SplitsTakePagesFromTheForeignFreeList) {
  TempDir dir;
  auto f = openFile(dir / "free.ntx");
  // Forty free pages and at most four keys a page make the 30 inserts below split often.
  writeLayout(*f, 6, randomEntries(60, 6, 60, 4), make(PageOrder::Shuffled, true, false, 40, 4));
  auto ix = NtxIndex::open(std::move(f));
  const uint64_t size = ix->file().size();
  const uint32_t firstFree = ix->header().freeList;
  for (auto& e : randomEntries(30, 6, 30, 8)) ix->insert({e.key, e.recno + 1000});
  // An unchanged file size shows that every page the splits needed came off the free list instead
  // of growing the file.
  EXPECT_EQ(ix->file().size(), size);
  EXPECT_NE(ix->header().freeList, firstFree);
  EXPECT_EQ(structuralFaults(ix->file()), std::vector<std::string>{});
  // 60 written plus 30 inserted.
  EXPECT_EQ(ix->all().size(), 90u);
}

}  // namespace
}  // namespace pos::ntxtest
