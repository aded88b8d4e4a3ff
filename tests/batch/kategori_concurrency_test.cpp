// The category job next to other processes working on the same tables: a
// record lock held elsewhere is waited for, a table held exclusively stops
// the run before anything changes, and changes made by others while the job
// runs survive it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "shop/demo_shop.h"
#include "batch/kategori_job.h"
#include "console/wait_notice.h"
#include "expected_codes.h"
#include "kategori_fixture.h"
#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos::testing {
namespace {

// A second process that takes a lock as another program of the suite would
// and keeps it until told to let go.
class LockHolder {
 public:
  // `how` is F_SETLK (a classic POSIX lock) or F_OFD_SETLK.
  LockHolder(const char* file, int how, off_t offset) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int fd = ::open(file, O_RDWR);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = offset;
      fl.l_len = 1;
      char c = (fd >= 0 && fcntl(fd, how, &fl) == 0) ? 'y' : 'n';
      (void)!write(ready_[1], &c, 1);
      (void)!read(release_[0], &c, 1);
      ::close(fd);  // lets go of the lock
      (void)!write(ready_[1], &c, 1);
      _exit(0);
    }
    char c = 0;
    if (read(ready_[0], &c, 1) != 1 || c != 'y') throw std::runtime_error("child could not lock");
  }
  // Returns once the lock is gone.
  void release() {
    if (released_) return;
    released_ = true;
    char c = 'r';
    (void)!write(release_[1], &c, 1);
    (void)!read(ready_[0], &c, 1);
  }
  ~LockHolder() {
    release();
    waitpid(pid_, nullptr, 0);
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) ::close(fd);
  }

 private:
  pid_t pid_ = -1;
  int ready_[2], release_[2];
  bool released_ = false;
};

// Scripted keys that also let the test act at the n-th timed wait.
struct HookedKeys : KeySource {
  explicit HookedKeys(ScriptedKeys& s) : inner(s) {}
  std::optional<int> read(int64_t timeoutUs) override {
    if (timeoutUs >= 0 && onTimedWait) onTimedWait(++timedWaits);
    return inner.read(timeoutUs);
  }
  ScriptedKeys& inner;
  int timedWaits = 0;
  std::function<void(int)> onTimedWait;
};

class KategoriNextToOthers : public KategoriFixture {};

TEST_F(KategoriNextToOthers, WaitsForAnItemLockedElsewhereAndAKeyShortensOneWait) {
  writeShop({{"KAPAS", "G1", "8991111111111"}, {"TOPI BAYI", "G1", "8991111111128"}},
            {{"G1", "SUSU"}}, {});
  HookedKeys hooked(script);
  Keyboard keyboard(hooked, clock);
  ctx.keys = &keyboard;
  // Record 2 comes first in MASTPOS1 order.
  LockHolder holder("MASTPOS.dbf", F_SETLK, off_t(locks::recordOffset(2)));
  hooked.onTimedWait = [&](int n) {
    if (n == 6) holder.release();
  };
  std::vector<int64_t> waitedAt;
  keyboard.setBeforeWait([&] { waitedAt.push_back(clock.nowUs()); });
  script.type('x');
  script.type('k', 1'200'000);  // during the third half-second wait
  script.type(13, 60'000'000);  // long after: not taken by a lock wait

  MAIN(ctx);

  EXPECT_EQ(hooked.timedWaits, 6);
  ASSERT_FALSE(waitedAt.empty());
  EXPECT_EQ(waitedAt.back(), 2'700'000);  // 0.5 + 0.5 + 0.2 (the key) + 3 x 0.5
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(screenAt(1, 0, 30), "Press any key to continue...x ");  // the key had no other use
  EXPECT_EQ(screenAt(10, 10, 32), "Ganti kategori selesai..!, enter");
  const RawTable t = table("MASTPOS");
  EXPECT_EQ(t.get(0, "M_VEND"), "9999");
  EXPECT_EQ(t.get(1, "M_VEND"), "9006");
}

TEST_F(KategoriNextToOthers, GroupHeldExclusivelyStopsBeforeAnyChangeAfterIndexB) {
  writeShop({{"TOPI BAYI", "G1", "8991111111128", "ABCD"}}, {{"G1", "SUSU"}},
            {{"8991111111128", "9030"}, {"8991111111111", "9031"}});
  const std::string before = fileBytes("MASTPOS.dbf");
  ASSERT_FALSE(std::filesystem::exists("B.ntx"));
  LockHolder holder("GROUP.dbf", F_OFD_SETLK, off_t(locks::kOpenModeOffset));
  std::vector<std::string> row22AtWaits;
  std::vector<int64_t> waitedAt;
  keys.setBeforeWait([&] {
    row22AtWaits.push_back(screenRow(22));
    waitedAt.push_back(clock.nowUs());
  });
  script.type(13, 60'000'000);  // for the message box, after the attempts

  MAIN(ctx);

  ASSERT_FALSE(row22AtWaits.empty());
  // Five attempts a second apart, then the box and its tone.
  ASSERT_EQ(tone.played.size(), 1u);
  EXPECT_EQ(waitedAt.back(), 5'000'000 + tone.played[0].ms * 1000);
  EXPECT_EQ(row22AtWaits.back().substr(16, 44), kMasterBarangInUse);
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(fileBytes("MASTPOS.dbf"), before);
  for (int a : {1, 2, 3}) {
    ws.select(a);
    EXPECT_FALSE(ws.used()) << "area " << a;
  }
  auto b = realFileSystem().open("B.ntx", OpenAccess::Read);
  ASSERT_TRUE(b);
  std::vector<NtxEntry> entries;
  EXPECT_TRUE(checkNtxStructure(*b, &entries).empty());
  EXPECT_EQ(entries.size(), 2u);
}

// Another workstation changes prices and stock of every item, round after
// round, under its own record locks, until told to stop; it then reports how
// many rounds it made.
[[noreturn]] void updateItems(int toParent, int fromParent) {
  try {
    Settings settings;
    settings.defaultOpenMode = OpenMode::Shared;
    QuittingErrors errors;
    SteadyClock clock;
    Workspace ws(realFileSystem(), settings, errors, clock);
    ws.use("MASTPOS");
    fcntl(fromParent, F_SETFL, O_NONBLOCK);
    int r = 0;
    char c = 0;
    do {
      ++r;
      for (ws.goTop(); !ws.eof(); ws.skip()) {
        while (!ws.recordLock()) usleep(50);
        ws.setField("M_STOK", Value(double(ws.recno() * 10 + r)));
        ws.setField("M_HJUAL", Value(ws.recno() + r * 0.5));
        ws.unlock();
      }
      if (r == 1) (void)!write(toParent, &c, 1);
    } while (read(fromParent, &c, 1) < 0);  // a byte or the end of the pipe stops it
    ws.closeAll();
    (void)!write(toParent, &r, sizeof r);
    _exit(0);
  } catch (...) {
    _exit(1);
  }
}

TEST_F(KategoriNextToOthers, ChangesMadeElsewhereMeanwhileSurvive) {
  writeDemoShop(realFileSystem(), ".", 400, 9);
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    updateItems(up[1], down[0]);
  }
  char c;
  ASSERT_EQ(read(up[0], &c, 1), 1);  // its first round is done
  script.type('x');
  script.type(13, int64_t(1) << 50);  // lock waits must not take it
  MAIN(ctx);
  ASSERT_EQ(write(down[1], "s", 1), 1);
  int rounds = 0;
  ASSERT_EQ(read(up[0], &rounds, sizeof rounds), ssize_t(sizeof rounds));
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {up[0], up[1], down[0], down[1]}) ::close(fd);
  EXPECT_GE(rounds, 2);

  const RawTable t = table("MASTPOS");
  const auto plain = expectedCodes(t, table("GROUP"), table("PETAKOD"));
  for (size_t i = 0; i < t.records.size(); ++i) {
    const double recno = double(i + 1);
    ASSERT_EQ(std::stod(t.get(i, "M_STOK")), recno * 10 + rounds) << "record " << i + 1;
    ASSERT_EQ(std::stod(t.get(i, "M_HJUAL")), recno + rounds * 0.5) << "record " << i + 1;
    ASSERT_EQ(t.get(i, "M_VEND"), plain[i]) << "record " << i + 1;
  }
}


// --unattended: a lock wait that passes 10 s is named once, and the job keeps
// waiting; with a maximum wait the run gives up instead, keeping what it wrote.
TEST_F(KategoriNextToOthers, ALongLockWaitIsNamedOnceAndTheJobKeepsWaiting) {
  writeShop({{"KAPAS", "G1", "8991111111111", "ABCD"}, {"TOPI BAYI", "G1", "8991111111128", "ABCD"}},
            {{"G1", "SUSU"}}, {});
  HookedKeys hooked(script);
  Keyboard keyboard(hooked, clock);
  ctx.keys = &keyboard;
  // Record 2 comes first in MASTPOS1 order; held for 12 s (24 half-second waits).
  LockHolder holder("MASTPOS.dbf", F_SETLK, off_t(locks::recordOffset(2)));
  hooked.onTimedWait = [&](int n) {
    if (n == 24) holder.release();
  };
  std::vector<std::pair<int64_t, std::string>> said;
  KategoriOptions options{.unattended = true};
  options.onLongWait = [&](const std::string& m) { said.emplace_back(clock.nowUs(), m); };

  const auto outcome = runKategori(ctx, options);

  ASSERT_TRUE(outcome.completed);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].first, 10'000'000);
  EXPECT_EQ(said[0].second,
            "waiting for record 2 of MASTPOS.dbf: another program holds its lock (10 s so far)");
  EXPECT_EQ(outcome.items, 2);
  EXPECT_EQ(outcome.changed, 2);
  EXPECT_EQ(table("MASTPOS").get(1, "M_VEND"), "9006");
}

// In the terminal: from 10 s on, the bottom row names the record each
// second with the seconds so far; the row is put back once the lock is had.
TEST_F(KategoriNextToOthers, ALongLockWaitStandsOnTheBottomRowUntilTheLockIsHad) {
  writeShop({{"KAPAS", "G1", "8991111111111", "ABCD"}, {"TOPI BAYI", "G1", "8991111111128", "ABCD"}},
            {{"G1", "SUSU"}}, {});
  HookedKeys hooked(script);
  Keyboard keyboard(hooked, clock);
  ctx.keys = &keyboard;
  LockHolder holder("MASTPOS.dbf", F_SETLK, off_t(locks::recordOffset(2)));
  // 13 s held: 26 half-second waits.
  hooked.onTimedWait = [&](int n) {
    if (n == 26) holder.release();
  };
  std::vector<std::pair<int64_t, std::string>> shown;
  KategoriOptions options{.unattended = true};
  WaitNotice notice(screen);
  options.onWaiting = [&](const std::string& m) {
    notice(m);
    shown.emplace_back(clock.nowUs(), screenRow(24));
  };

  const auto outcome = runKategori(ctx, options);

  ASSERT_TRUE(outcome.completed);
  ASSERT_EQ(shown.size(), 5u);  // 10, 11, 12 and 13 s, then put back
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[size_t(i)].first, (10 + i) * 1'000'000);
    std::string want = "Waiting for record 2 of MASTPOS.dbf, locked by another program: " +
                       std::to_string(10 + i) + " s";
    want.resize(80, ' ');
    EXPECT_EQ(shown[size_t(i)].second, want);
  }
  EXPECT_EQ(shown[4].second, std::string(80, ' '));
  EXPECT_EQ(outcome.changed, 2);
}

TEST_F(KategoriNextToOthers, TheNoticePutsTheRowAndTheCursorBack) {
  screen.say(24, 0, "the row before", 0x1E);
  screen.setCursor(1, 29);
  const std::string before = screen.save(24, 0, 24, 79);
  WaitNotice notice(screen);
  notice("Waiting: 10 s");
  notice("Waiting: 11 s");
  EXPECT_EQ(screenRow(24).substr(0, 14), "Waiting: 11 s ");
  EXPECT_EQ(screen.at(24, 0).attr, 0x70);
  EXPECT_EQ(screen.row() * 100 + screen.col(), 129);
  notice("");
  EXPECT_EQ(screen.save(24, 0, 24, 79), before);
  EXPECT_EQ(screen.row() * 100 + screen.col(), 129);
}

TEST_F(KategoriNextToOthers, AMaximumWaitGivesTheRunUpKeepingWhatItWrote) {
  writeShop({{"KAPAS", "G1", "8991111111111", "ABCD"}, {"TOPI BAYI", "G1", "8991111111128", "ABCD"}},
            {{"G1", "SUSU"}}, {});
  // Record 1 comes second in MASTPOS1 order: record 2 is done first.
  LockHolder holder("MASTPOS.dbf", F_SETLK, off_t(locks::recordOffset(1)));
  std::vector<std::string> said;
  KategoriOptions options{.unattended = true};
  options.maxWait = 15;
  options.onLongWait = [&](const std::string& m) { said.push_back(m); };

  const auto outcome = runKategori(ctx, options);

  EXPECT_FALSE(outcome.completed);
  EXPECT_TRUE(outcome.lockGivenUp);
  EXPECT_NE(outcome.inUseMessage.find("record 1 of MASTPOS.dbf"), std::string::npos);
  EXPECT_NE(outcome.inUseMessage.find("gave up after 15 s"), std::string::npos);
  EXPECT_EQ(said.size(), 1u);  // at 10 s, before giving up at 15
  EXPECT_EQ(clock.nowUs(), 15'000'000);
  holder.release();
  ws.closeAll();
  const RawTable t = table("MASTPOS");
  EXPECT_EQ(t.get(1, "M_VEND"), "9006");  // decided and written before the wait (rule "TOPI ")
  EXPECT_EQ(t.get(0, "M_VEND"), "ABCD");  // never locked
}

TEST_F(KategoriNextToOthers, WithoutAWordOrALimitTheJobLocksAsItAlwaysHas) {
  // The interactive job: REC_LOCK(0), half-second waits without limit.
  writeShop({{"KAPAS", "G1", "8991111111111", "ABCD"}}, {{"G1", "SUSU"}}, {});
  HookedKeys hooked(script);
  Keyboard keyboard(hooked, clock);
  ctx.keys = &keyboard;
  LockHolder holder("MASTPOS.dbf", F_SETLK, off_t(locks::recordOffset(1)));
  hooked.onTimedWait = [&](int n) {
    if (n == 40) holder.release();
  };
  const auto outcome = runKategori(ctx, {.unattended = true});
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(hooked.timedWaits, 40);
  EXPECT_EQ(outcome.changed, 1);
}

}  // namespace
}  // namespace pos::testing
