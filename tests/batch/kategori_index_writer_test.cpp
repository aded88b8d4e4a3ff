// The category job keeps its shared lock on an index across steps. Other
// workstations that write the index must still get in quickly, must not be
// able to make the job lose or repeat an item, and must never deadlock with
// it while they hold a record and wait for the index.
#include <fcntl.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

#include "shop/demo_shop.h"
#include "batch/kategori_job.h"
#include "expected_codes.h"
#include "kategori_fixture.h"
#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"
#include "support/forked_child.h"

namespace pos::testing {
namespace {

using Steady = std::chrono::steady_clock;

// The seam with the time of every wait for an exclusive lock measured.
class TimedWaits : public File {
 public:
  explicit TimedWaits(std::unique_ptr<File> f) : f_(std::move(f)) {}
  int64_t longestUs = 0;
  size_t readAt(uint64_t o, void* b, size_t n) override { return f_->readAt(o, b, n); }
  void writeAt(uint64_t o, const void* b, size_t n) override { f_->writeAt(o, b, n); }
  uint64_t size() override { return f_->size(); }
  void truncate(uint64_t s) override { f_->truncate(s); }
  void reserve(uint64_t s) override { f_->reserve(s); }
  void sync() override { f_->sync(); }
  bool tryLock(uint64_t o, uint64_t l, LockKind k) override { return f_->tryLock(o, l, k); }
  void lockWait(uint64_t o, uint64_t l, LockKind k) override {
    const auto t0 = Steady::now();
    f_->lockWait(o, l, k);
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - t0).count();
    if (k == LockKind::Exclusive) longestUs = std::max<int64_t>(longestUs, us);
  }
  void unlock(uint64_t o, uint64_t l) override { f_->unlock(o, l); }
  bool conflicts(uint64_t o, uint64_t l, LockKind k) override { return f_->conflicts(o, l, k); }
  const std::string& path() const override { return f_->path(); }

 private:
  std::unique_ptr<File> f_;
};

// Keys as scripted; a lock wait that goes on past a real deadline ends the
// job with an error instead of hanging the test.
struct DeadlineKeys : KeySource {
  DeadlineKeys(KeySource& s, Steady::duration limit) : inner(s), deadline(Steady::now() + limit) {}
  std::optional<int> read(int64_t timeoutUs) override {
    if (timeoutUs >= 0 && Steady::now() > deadline)
      throw std::runtime_error("still waiting for a lock: deadlock");
    return inner.read(timeoutUs);
  }
  KeySource& inner;
  Steady::time_point deadline;
};

// Two workstations have a processor each. On one loaded machine a process
// that holds the lock can be kept off the processor for longer than it
// would hold it, and that is not what the test measures: both processes run
// ahead of ordinary ones where the system allows it (as root).
class AheadOfOthers {
 public:
  AheadOfOthers() : before_(::getpriority(PRIO_PROCESS, 0)) {
    (void)::setpriority(PRIO_PROCESS, 0, -10);
  }
  ~AheadOfOthers() { (void)::setpriority(PRIO_PROCESS, 0, before_); }
  AheadOfOthers(const AheadOfOthers&) = delete;
  AheadOfOthers& operator=(const AheadOfOthers&) = delete;

 private:
  int before_;
};

// How soon the writer gets the lock. The sanitizers slow every step of the
// job that holds it several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kQuickUs = 400'000;
#else
constexpr int64_t kQuickUs = 100'000;
#endif

constexpr int kGhosts = 40;
const char* const kGhostCode = "GHST";

std::string ghostKey(int g) {
  char b[16];
  std::snprintf(b, sizeof b, "%08d", 1'000'000 + g * (98'000'000 / kGhosts));
  return b;
}

class KategoriIndexWriters : public KategoriFixture {
 protected:
  // The demo shop and, behind its items, ghost records that are in no
  // index: a writer puts their keys into MASTPOS1 and takes them out again.
  // When the job meets one it gives it a code of its own from PETAKOD.
  void writeShopWithGhosts(long items) {
    writeDemoShop(realFileSystem(), ".", items, 5);
    Settings settings;
    settings.defaultOpenMode = OpenMode::Exclusive;
    QuittingErrors quit;
    VirtualClock c;
    Workspace w(realFileSystem(), settings, quit, c);
    w.use("MASTPOS");
    for (int g = 0; g < kGhosts; ++g) {
      w.append();
      w.setField("M_KODE", Value(ghostKey(g)));
      w.setField("M_NAMA", Value("ZZ GHOST"));
      w.setField("M_URT", Value("GHOST" + std::to_string(1000 + g)));
    }
    // No item has a code of pass 1, so that pass 1 locks each item it meets.
    for (uint32_t r = 1; r <= uint32_t(items); ++r) {
      w.go(r);
      w.setField("M_VEND", Value("????"));
    }
    w.use("PETAKOD");
    for (int g = 0; g < kGhosts; ++g) {
      w.append();
      w.setField("BARCODE", Value("GHOST" + std::to_string(1000 + g)));
      w.setField("KODE", Value(kGhostCode));
    }
    w.closeAll();
    firstGhost = uint32_t(items) + 1;
  }

  // Record numbers locked in pass 1 (after the start key, up to pass 2's
  // copy of the items, which begins with the second read of their count),
  // with how often each was locked.
  std::map<uint32_t, int> passOneLocks(size_t from, size_t to) const {
    std::map<uint32_t, int> out;
    for (size_t i = from, counts = 0; i < to; ++i) {
      const FsCall& c = fs.calls[i];
      if (c.path.ends_with("MASTPOS.dbf") && c.op == "read" && c.offset == 4 && ++counts == 2)
        break;
      if (c.op == "lock" && c.ok && c.path.ends_with("MASTPOS.dbf") && c.offset > locks::kBase &&
          c.length == locks::kRecordLength)
        ++out[uint32_t(c.offset - locks::kBase)];
    }
    return out;
  }

  void expectItemCodes(long items) {
    const RawTable t = table("MASTPOS");
    const auto expected = expectedCodes(t, table("GROUP"), table("PETAKOD"));
    for (long i = 0; i < items; ++i)
      ASSERT_EQ(t.get(size_t(i), "M_VEND"), expected[size_t(i)]) << "record " << i + 1;
  }

  uint32_t firstGhost = 0;
};

// Inserts and removes the ghosts' keys a millisecond apart, one index lock
// each, as a busy workstation would, round after round until told to stop;
// writes the longest wait for its lock and the number of changes into a
// file. (Writing without a pause, a process on a machine as loaded as the
// job's would mostly measure how long the two wait for a processor.)
int writeGhostKeys(const test::ForkedChild::Channel& ch, uint32_t firstGhost) {
  AheadOfOthers ahead;
  auto file = realFileSystem().open("MASTPOS1.ntx", OpenAccess::ReadWrite);
  if (!file) return 2;
  auto timed = std::make_unique<TimedWaits>(std::move(file));
  TimedWaits& waits = *timed;
  auto ix = NtxIndex::open(std::move(timed));
  ::fcntl(ch.fromParent, F_SETFL, O_NONBLOCK);
  auto ghost = [&](int g) { return NtxEntry{ghostKey(g), firstGhost + uint32_t(g)}; };
  // One round first, before the job starts.
  for (int g = 0; g < kGhosts; ++g) ix->insert(ghost(g));
  for (int g = 0; g < kGhosts; ++g) ix->remove(ghost(g));
  waits.longestUs = 0;
  ch.ready();
  long changes = 0;
  char stop = 0;
  for (int g = 0; ::read(ch.fromParent, &stop, 1) < 0; g = (g + 1) % (2 * kGhosts), ++changes) {
    if (g < kGhosts)
      ix->insert(ghost(g));
    else
      ix->remove(ghost(g - kGhosts));
    ::usleep(1000);
  }
  for (int g = 0; g < kGhosts; ++g) ix->remove(ghost(g));  // those still in
  std::ofstream("writer.out") << waits.longestUs << ' ' << changes << '\n';
  return 0;
}

TEST_F(KategoriIndexWriters, AWriterOfTheItemIndexGetsInQuicklyAndEveryItemIsVisitedOnce) {
  constexpr long kItems = 10'000;
  writeShopWithGhosts(kItems);
  // Growing the trace while the job holds the lock would count as its time.
  fs.calls.reserve(size_t(kItems) * 30);
  test::ForkedChild writer(
      [&](const test::ForkedChild::Channel& ch) { return writeGhostKeys(ch, firstGhost); });
  ASSERT_TRUE(writer.awaitReady());
  std::vector<size_t> marks;
  keys.setBeforeWait([&] { marks.push_back(fs.calls.size()); });
  script.type('x');
  script.type(13, int64_t(1) << 50);
  fs.calls.clear();  // keeps the room
  KategoriOutcome out;
  {
    AheadOfOthers ahead;
    out = runKategori(ctx, {});
  }
  writer.go();
  ASSERT_EQ(writer.wait(), 0);
  ASSERT_EQ(marks.size(), 2u);

  int64_t longestUs = 0;
  long changes = 0;
  std::ifstream("writer.out") >> longestUs >> changes;
  std::printf("writer: %ld index changes during the job, longest wait for the lock %.1f ms\n",
              changes, double(longestUs) / 1000);
  EXPECT_GE(changes, 5) << "the writer hardly ran beside the job";
  EXPECT_LT(longestUs, kQuickUs);

  // Pass 1 locks every item exactly once, a ghost at most once.
  const auto locked = passOneLocks(marks[0], marks[1]);
  for (uint32_t r = 1; r <= uint32_t(kItems); ++r) {
    auto it = locked.find(r);
    ASSERT_TRUE(it != locked.end() && it->second == 1)
        << "record " << r << " locked " << (it == locked.end() ? 0 : it->second) << " times";
  }
  for (const auto& [r, n] : locked) EXPECT_LE(n, 1) << "ghost " << r;
  // Pass 2 counts the code of every item it visits; ghosts have their own.
  long visited = 0;
  for (const auto& [code, n] : out.codeCounts)
    if (code != kGhostCode) visited += n;
  EXPECT_EQ(visited, kItems);
  EXPECT_LE(out.codeCounts.count(kGhostCode) ? out.codeCounts.at(kGhostCode) : 0, kGhosts);
  expectItemCodes(kItems);

  auto index = realFileSystem().open("MASTPOS1.ntx", OpenAccess::Read);
  std::vector<NtxEntry> entries;
  EXPECT_TRUE(checkNtxStructure(*index, &entries).empty());
  EXPECT_EQ(entries.size(), size_t(kItems));
}

TEST_F(KategoriIndexWriters, AWorkstationHoldingARecordWhileWaitingForTheIndexDoesNotDeadlock) {
  constexpr long kItems = 10'000;
  writeShopWithGhosts(kItems);
  // The record that comes first in MASTPOS1 order: pass 1 changes it in
  // its first batch.
  uint32_t first = 0;
  {
    auto f = realFileSystem().open("MASTPOS1.ntx", OpenAccess::Read);
    first = NtxIndex::open(std::move(f))->first()->recno;
  }
  // It holds the record and waits for the index's write lock from the start
  // key on, while the job's walk holds the index; when granted, it keeps the
  // record a while longer, so that the job meets it held.
  test::ForkedChild other([&](const test::ForkedChild::Channel& ch) {
    auto table = realFileSystem().open("MASTPOS.dbf", OpenAccess::ReadWrite);
    auto index = realFileSystem().open("MASTPOS1.ntx", OpenAccess::ReadWrite);
    if (!table->tryLock(locks::recordOffset(first), 1, LockKind::Exclusive)) return 2;
    ch.ready();
    ch.waitGo();
    index->lockWait(locks::kIndexOffset, 1, LockKind::Exclusive);
    index->unlock(locks::kIndexOffset, 1);
    ::usleep(500'000);
    table->unlock(locks::recordOffset(first), 1);
    return 0;
  });
  ASSERT_TRUE(other.awaitReady());
  // Held for as long as the job likes: only letting go before a wait frees
  // the other workstation.
  ws.indexReadHolds().setTimes(std::chrono::hours(1), {});
  DeadlineKeys deadline(script, std::chrono::seconds(30));
  Keyboard keyboard(deadline, clock);
  bool started = false;
  keyboard.setBeforeWait([&] {
    if (!std::exchange(started, true)) other.go();
  });
  ctx.keys = &keyboard;
  script.type('x');
  script.type(13, int64_t(1) << 50);
  fs.calls.clear();
  EXPECT_NO_THROW(MAIN(ctx));
  EXPECT_EQ(other.wait(), 0);
  // The job did meet the record while the other workstation held it.
  size_t refused = 0;
  for (const FsCall& c : fs.calls)
    refused += c.op == "lock" && !c.ok && c.offset == locks::recordOffset(first);
  EXPECT_GE(refused, 1u);
  expectItemCodes(kItems);
}

}  // namespace
}  // namespace pos::testing
