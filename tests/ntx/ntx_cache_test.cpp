// The index lock around every operation and the page cache that lives only
// while the header is unchanged.
#include "counting_file.h"
#include "ntx_test_support.h"
#include "platform/runtime/error.h"
#include "platform/table/lock_layout.h"

namespace pos::ntxtest {
namespace {

// Measures what each index operation costs and how it locks, through a CountingFile wrapper that
// records every lock, read, write and unlock into the shared calls_ record. SetUp builds a
// 5000-entry index with 8-byte keys. counted() reopens that index over a new CountingFile bound to
// calls_. The tests check four things: a warm operation costs only one header read under a shared
// index lock; a change through another handle makes the reader fetch pages again; every I/O
// happens while the lock is held; a thrown error still unlocks.
class NtxCache : public ::testing::Test {
 protected:
  void SetUp() override {
    entries_ = randomEntries(5000, 8, 5000, 17);
    auto f = openFile(path_);
    // build runs before any counted handle exists, so its own I/O never shows up in calls_.
    NtxIndex::build(*f, "CODE", 8, 0, entries_);
  }
  std::unique_ptr<NtxIndex> counted() {
    return NtxIndex::open(std::make_unique<CountingFile>(openFile(path_), calls_));
  }
  TempDir dir_;
  std::string path_ = dir_ / "c.ntx";
  std::vector<NtxEntry> entries_;
  std::shared_ptr<FileCalls> calls_ = std::make_shared<FileCalls>();
};

TEST_F(NtxCache, WarmOperationCostsLockOneHeaderReadUnlock) {
  auto ix = counted();
  const std::string key = entries_[123].key;
  ASSERT_TRUE(ix->seek(key));  // fills the cache along the path
  auto at = ix->seek(key);
  ASSERT_TRUE(at);
  ASSERT_TRUE(ix->next(*at));
  ASSERT_TRUE(ix->prev(*at));

  using Op = std::function<void()>;
  // All four ops reuse key and at, whose pages the seeks, next and prev above have already brought
  // into the cache.
  const std::pair<const char*, Op> ops[] = {
      {"seek", [&] { ix->seek(key); }},
      {"next", [&] { ix->next(*at); }},
      {"prev", [&] { ix->prev(*at); }},
      {"lowerBound", [&] { ix->lowerBound(*at); }},
  };
  for (const auto& [name, op] : ops) {
    // Counts are cleared before each op so each one is measured alone.
    calls_->reset();
    op();
    EXPECT_EQ(calls_->lockWaits, 1) << name;
    EXPECT_EQ(calls_->lastLockOffset, locks::kIndexOffset) << name;
    EXPECT_EQ(calls_->lastLockKind, LockKind::Shared) << name;
    // The one read is the header, fetched to see whether the counter moved; the pages themselves
    // come from the cache.
    EXPECT_EQ(calls_->reads, 1) << name;
    EXPECT_EQ(calls_->unlocks, 1) << name;
    EXPECT_EQ(calls_->sizes + calls_->writes + calls_->other, 0) << name;
  }
}

TEST_F(NtxCache, ChangeByAnotherHandleDropsTheCache) {
  auto reader = counted();
  auto writer = NtxIndex::open(openFile(path_));
  const NtxEntry added{"@NEW@KEY", 9999};
  EXPECT_FALSE(reader->seek("@NEW"));
  // This second miss is served from the cache, so only the writer's insert below can force the
  // reader to read pages again.
  EXPECT_FALSE(reader->seek("@NEW"));

  writer->insert(added);
  calls_->reset();
  EXPECT_EQ(flat(reader->seek("@NEW")), flat(added));
  EXPECT_GT(calls_->reads, 1);  // header, then the path again
  // Re-reading the header also picks up the counter the writer left.
  EXPECT_EQ(reader->header().counter, writer->header().counter);

  ASSERT_TRUE(writer->remove(added));
  EXPECT_FALSE(reader->seek("@NEW"));

  // A rebuild through another handle replaces everything under the reader.
  auto f = openFile(path_);
  NtxIndex::build(*f, "CODE", 8, 0, {{"ONLYONE!", 1}});
  EXPECT_EQ(flat(reader->all()), (std::vector<Flat>{{"ONLYONE!", 1}}));
  EXPECT_EQ(flat(reader->first()), (Flat{"ONLYONE!", 1}));
}

TEST_F(NtxCache, LockHeldDuringEveryAccessAndReleasedAfter) {
  auto ix = counted();
  auto probe = openFile(path_);  // another open file: sees our locks as conflicts
  int unlockedIo = 0;
  LockKind needed = LockKind::Exclusive;  // what must conflict while we are inside
  calls_->onIo = [&] {
    // probe is a separate open file, so while ix holds its lock a request of kind needed
    // conflicts; no conflict means ix did this I/O unlocked.
    if (!probe->conflicts(locks::kIndexOffset, locks::kIndexLength, needed)) ++unlockedIo;
  };
  ix->seek(entries_[5].key);
  ix->all();
  needed = LockKind::Shared;  // writers hold it exclusively
  ix->insert({"WRITE-ME", 42});
  ASSERT_TRUE(ix->remove({"WRITE-ME", 42}));
  EXPECT_EQ(calls_->lastLockKind, LockKind::Exclusive);
  EXPECT_EQ(unlockedIo, 0);
  // After the last operation no lock may remain, so even an exclusive request from probe must
  // pass.
  EXPECT_FALSE(probe->conflicts(locks::kIndexOffset, locks::kIndexLength, LockKind::Exclusive));
}

TEST_F(NtxCache, ErrorReleasesTheLock) {
  auto ix = counted();
  auto probe = openFile(path_);
  const uint32_t root = ix->header().root;
  const uint8_t tooMany[2] = {0xFF, 0x7F};
  // Two bytes written over the start of the root page damage it for the next reader.
  probe->writeAt(root, tooMany, 2);
  probe->writeAt(2, tooMany, 2);  // new counter: the reader must look again
  EXPECT_THROW(ix->seek("A"), RtError);
  EXPECT_THROW(ix->insert({"ABCDEFGH", 1}), RtError);
  EXPECT_FALSE(probe->conflicts(locks::kIndexOffset, locks::kIndexLength, LockKind::Exclusive));
  // Each lock taken, including those of the two operations that threw, is matched by an unlock.
  EXPECT_EQ(calls_->lockWaits, calls_->unlocks);
}

}  // namespace
}  // namespace pos::ntxtest
