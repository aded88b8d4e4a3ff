/*
 * Exercises NET_USE, REC_LOCK, FIL_LOCK, ADD_REC and KUNCI against the fixture's recording file
 * system and scripted clock. Another program is played by a second open of the real file that
 * takes a byte-range lock at an offset from lock_layout.h; the last test uses a forked process
 * instead. Tests clear fs.calls and then count lock or write calls at an offset.
 * keys.setBeforeWait hooks each wait, either to count the attempts made so far or to release a
 * holder. Results are checked through attempt counts, elapsed scripted microseconds, netErr and
 * the work area.
 */
#include "tables/table_routines.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <tuple>

#include "platform/table/lock_layout.h"
#include "support/forked_child.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

class TableRoutinesTest : public ToolkitFixture {
 protected:
  // Holds the table the way another program holding it exclusively does.
  std::unique_ptr<File> holdExclusively(const std::string& file) {
    auto f = realFileSystem().open(file, OpenAccess::ReadWrite);
    // An exclusive lock on the open-mode byte is the conflict that NET_USE and KUNCI react to; a
    // shared lock there does not stop KUNCI.
    EXPECT_TRUE(f->tryLock(locks::kOpenModeOffset, 1, LockKind::Exclusive));
    return f;
  }
  std::unique_ptr<File> holdRecord(const std::string& file, uint32_t recno) {
    auto f = realFileSystem().open(file, OpenAccess::ReadWrite);
    EXPECT_TRUE(f->tryLock(locks::recordOffset(recno), 1, LockKind::Exclusive));
    return f;
  }
  // Counts only the calls recorded since fs.calls was last cleared, so callers clear it just
  // before the call under test.
  size_t recordAttempts(uint32_t recno) const {
    return fs.count("lock", locks::recordOffset(recno));
  }
};

TEST_F(TableRoutinesTest, NetUseAgainstAnExclusiveHolderGivesUpAfterFiveAttempts) {
  makeTable("ITEMS", {"A001"});
  auto holder = holdExclusively("ITEMS.dbf");
  ws.select(1);
  fs.calls.clear();
  EXPECT_FALSE(NET_USE(ctx, "ITEMS", false, 5));
  EXPECT_EQ(fs.count("lock", locks::kOpenModeOffset), 5u);
  // The clock starts at zero here, so five one-second waits give exactly 5'000'000 us.
  EXPECT_EQ(clock.nowUs(), 5'000'000);  // a wait after every attempt, the last one too
  EXPECT_TRUE(ws.netErr());
  EXPECT_FALSE(ws.used());
}

TEST_F(TableRoutinesTest, NetUseWithoutLimitKeepsTryingUntilTheHolderLetsGo) {
  makeTable("ITEMS", {"A001"});
  auto holder = holdExclusively("ITEMS.dbf");
  int waits = 0;
  keys.setBeforeWait([&] {
    // The eighth attempt follows the seventh wait and succeeds; a limit of 0 never gives up on its
    // own.
    if (++waits == 7) holder.reset();
  });
  EXPECT_TRUE(NET_USE(ctx, "ITEMS", false, 0));
  EXPECT_EQ(waits, 7);
  EXPECT_TRUE(ws.used());
}

TEST_F(TableRoutinesTest, NetUseWithANegativeWaitMakesNoAttemptAndKeepsTheArea) {
  makeTable("ITEMS", {"A001"});
  makeTable("OTHER", {"B001"});
  ASSERT_TRUE(NET_USE(ctx, "OTHER", false, 1));
  // A negative wait returns false before any open, so the area still holds OTHER from the previous
  // call.
  EXPECT_FALSE(NET_USE(ctx, "ITEMS", false, -1));
  EXPECT_EQ(ws.alias(), "OTHER");
}

TEST_F(TableRoutinesTest, NetUseUnmarksAMarkedTableAndOpensIt) {
  makeTable("ITEMS", {"A001"});
  setFirstByte("ITEMS.dbf", 0x1A);
  // The name is given in lower case and still opens ITEMS.dbf.
  EXPECT_TRUE(NET_USE(ctx, "items", false, 5));
  EXPECT_EQ(firstByte("ITEMS.dbf"), 0x03);
  EXPECT_EQ(ws.field("CODE").str(), "A001");
}

TEST_F(TableRoutinesTest, NetUseOfAMissingTableGoesToTheGeneralErrorHandling) {
  NET_USE(ctx, "NOSUCH", false, 1);
  EXPECT_FALSE(ws.used());
  ASSERT_FALSE(errors.seen.empty());
  EXPECT_NE(errors.seen[0].description.find("NOSUCH"), std::string::npos);
}

TEST_F(TableRoutinesTest, RecLockMakesFiveAttemptsAndFourWaitsForTwoSeconds) {
  makeTable("ITEMS", {"A001", "A002"});
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", false, 1));
  // Record 1 is the current record after the open, so each REC_LOCK attempt below conflicts with
  // this holder.
  auto other = holdRecord("ITEMS.dbf", 1);
  fs.calls.clear();
  const int64_t t0 = clock.nowUs();
  std::vector<size_t> attemptsAtWaits;
  keys.setBeforeWait([&] { attemptsAtWaits.push_back(recordAttempts(1)); });
  EXPECT_FALSE(REC_LOCK(ctx, 2));
  EXPECT_EQ(recordAttempts(1), 5u);
  // Two attempts precede the first wait, then one comes after each wait: 5 attempts and 4 waits of
  // 0.5 s make 2 s.
  EXPECT_EQ(attemptsAtWaits, (std::vector<size_t>{2, 3, 4, 5}));
  keys.setBeforeWait({});
  EXPECT_EQ(clock.nowUs() - t0, 2'000'000);  // the last failed attempt is followed by a wait
  // A wait that is not a multiple of the step is rounded up.
  fs.calls.clear();
  // 1.2 s rounds up to 1.5 s, which is three 0.5 s waits and so 4 attempts.
  EXPECT_FALSE(REC_LOCK(ctx, 1.2));
  EXPECT_EQ(recordAttempts(1), 4u);
}

TEST_F(TableRoutinesTest, FilLockEndsWithAnAttempt) {
  makeTable("ITEMS", {"A001"});
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", false, 1));
  // A held record is enough to refuse the file lock.
  auto other = holdRecord("ITEMS.dbf", 1);
  fs.calls.clear();
  std::vector<size_t> attemptsAtWaits;
  keys.setBeforeWait([&] { attemptsAtWaits.push_back(fs.count("lock", locks::kFileOffset)); });
  const int64_t t0 = clock.nowUs();
  EXPECT_FALSE(FIL_LOCK(ctx, 2));
  EXPECT_EQ(fs.count("lock", locks::kFileOffset), 5u);
  EXPECT_EQ(clock.nowUs() - t0, 2'000'000);
  // Each wait comes before its attempt, so the last wait saw four attempts.
  EXPECT_EQ(attemptsAtWaits, (std::vector<size_t>{1, 2, 3, 4}));
  other.reset();
  // With the record free, the file lock is taken.
  EXPECT_TRUE(FIL_LOCK(ctx, 2));
}

TEST_F(TableRoutinesTest, AKeyDuringALockWaitShortensItAndIsConsumed) {
  makeTable("ITEMS", {"A001"});
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", false, 1));
  auto other = holdRecord("ITEMS.dbf", 1);
  const int64_t t0 = clock.nowUs();
  script.type('x', t0 + 100'000);
  EXPECT_FALSE(REC_LOCK(ctx, 2));
  // The first wait ends at 0.1 s, and the three remaining waits of 0.5 s each bring the total to
  // 1.6 s.
  EXPECT_EQ(clock.nowUs() - t0, 1'600'000);  // the first wait ended after 0.1 s
  EXPECT_EQ(script.pending(), 0u);
  // The key was taken by the wait, so nothing is left for the program to read.
  EXPECT_FALSE(keys.poll());
}

TEST_F(TableRoutinesTest, AWaitIsToldAfterEachStepAndOnceMoreWhenItEnds) {
  makeTable("ITEMS", {"A001", "A002"});
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", false, 1));
  ws.go(2);
  auto other = holdRecord("ITEMS.dbf", 2);
  std::vector<LockWait> told;
  ctx.onLockWait = [&](const LockWait& w) { told.push_back(w); };
  EXPECT_FALSE(REC_LOCK(ctx, 1));
  ASSERT_EQ(told.size(), 3u);
  // Every report names the file, the current record and a non-append lock.
  for (const LockWait& w : told) EXPECT_EQ(std::tie(w.file, w.recno, w.append), std::make_tuple("ITEMS.dbf", 2u, false));
  // With a 1 s limit there are two 0.5 s steps; seconds is the time waited so far.
  EXPECT_EQ(std::vector<double>({told[0].seconds, told[1].seconds}), std::vector<double>({0.5, 1.0}));
  EXPECT_EQ(std::vector<bool>({told[0].ended, told[1].ended, told[2].ended}), std::vector<bool>({false, false, true}));
  told.clear();
  other.reset();
  EXPECT_TRUE(REC_LOCK(ctx, 1));
  EXPECT_TRUE(told.empty());  // had at once: nothing to tell
}

TEST_F(TableRoutinesTest, LocksAlwaysSucceedOnAnExclusiveTableOrUnderTheFileLock) {
  makeTable("ITEMS", {"A001", "A002"});
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", true, 1));
  // On an exclusive open even a negative wait succeeds, since no lock is needed.
  EXPECT_TRUE(REC_LOCK(ctx, -1));
  ws.close();
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", false, 1));
  ASSERT_TRUE(FIL_LOCK(ctx, -1));
  fs.calls.clear();
  ws.go(2);
  EXPECT_TRUE(REC_LOCK(ctx, -1));
  // Under the file lock, REC_LOCK returns true without a lock call for the record.
  EXPECT_EQ(recordAttempts(2), 0u);
}

TEST_F(TableRoutinesTest, AddRecAppendsABlankLockedRecord) {
  makeTable("ITEMS", {"A001"});
  ASSERT_TRUE(NET_USE(ctx, "ITEMS", false, 1));
  ASSERT_TRUE(ADD_REC(ctx, 1));
  EXPECT_FALSE(ws.netErr());
  EXPECT_EQ(ws.recno(), 2u);
  // CODE is four characters wide, so the blank record holds four spaces.
  EXPECT_EQ(ws.field("CODE").str(), "    ");
  ws.setField("CODE", Value("Z9"));  // allowed: the new record is locked
  ws.unlock();
  auto other = realFileSystem().open("ITEMS.dbf", OpenAccess::ReadWrite);
  // After unlock another open can take record 2's lock, which shows that ADD_REC's lock was
  // released.
  EXPECT_TRUE(other->tryLock(locks::recordOffset(2), 1, LockKind::Exclusive));
}

TEST_F(TableRoutinesTest, KunciRewritesOnlyTheSuitesMarks) {
  struct Case {
    unsigned char before;
    bool mark;
    bool result;
    // Per case: the first byte before the call, whether to mark, the expected result and the first
    // byte after it.
    unsigned char after;
  } cases[] = {
      {0x03, true, true, 0x1A},  {0x1A, false, true, 0x03}, {0x04, true, true, 0x1A},
      {0x04, false, true, 0x03}, {0x03, false, true, 0x03}, {0x83, true, false, 0x83},
      {0x00, true, false, 0x00},
  };
  makeTable("ITEMS", {"A001"});
  for (const auto& c : cases) {
    setFirstByte("ITEMS.dbf", c.before);
    fs.calls.clear();
    // The mixed-case name still finds ITEMS.dbf.
    EXPECT_EQ(KUNCI(ctx, "items.DBF", c.mark), c.result) << int(c.before);
    EXPECT_EQ(firstByte("ITEMS.dbf"), c.after) << int(c.before);
    // Written even when the byte already had the chosen value.
    EXPECT_EQ(fs.count("write", 0), c.result ? 1u : 0u) << int(c.before);
  }
  EXPECT_FALSE(KUNCI(ctx, "NOSUCH.dbf", true));
  { std::ofstream("EMPTY.dbf"); }
  EXPECT_FALSE(KUNCI(ctx, "EMPTY.dbf", true));
}

TEST_F(TableRoutinesTest, KunciFailsOnlyAgainstAnExclusiveHolder) {
  makeTable("ITEMS", {"A001"});
  {
    auto shared = realFileSystem().open("ITEMS.dbf", OpenAccess::ReadWrite);
    ASSERT_TRUE(shared->tryLock(locks::kOpenModeOffset, 1, LockKind::Shared));
    EXPECT_TRUE(KUNCI(ctx, "ITEMS.dbf", true));
  }
  auto holder = holdExclusively("ITEMS.dbf");
  EXPECT_FALSE(KUNCI(ctx, "ITEMS.dbf", false));
  // The refused call leaves the 0x1A written by the earlier call in place.
  EXPECT_EQ(firstByte("ITEMS.dbf"), 0x1A);
}

// The conflict must also hold against a second process, not only a second
// open file of ours.
TEST_F(TableRoutinesTest, NetUseIsRefusedByAnotherProcessHoldingTheTableExclusively) {
  makeTable("ITEMS", {"A001"});
  test::ForkedChild child([](const test::ForkedChild::Channel& ch) {
    auto f = realFileSystem().open("ITEMS.dbf", OpenAccess::ReadWrite);
    // Exit code 2 tells the parent that the child could not take the lock; it never calls ready in
    // that case.
    if (!f || !f->tryLock(locks::kOpenModeOffset, 1, LockKind::Exclusive)) return 2;
    ch.ready();
    ch.waitGo();
    return 0;
  });
  // If the child never got ready, wait() gives its exit code for the failure message.
  ASSERT_TRUE(child.awaitReady()) << "child could not hold the table: " << child.wait();
  EXPECT_FALSE(NET_USE(ctx, "ITEMS", false, 5));
  EXPECT_TRUE(ws.netErr());
  child.go();
  EXPECT_EQ(child.wait(), 0);
  // Once the child has exited its lock is gone, so the same call now opens the table.
  EXPECT_TRUE(NET_USE(ctx, "ITEMS", false, 5));
}

}  // namespace
}  // namespace pos::testing
