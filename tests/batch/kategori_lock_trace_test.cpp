// The lock protocol of the category job, read from the file seam: which
// record is locked, written and released when. Other workstations see
// exactly this, so it must follow the job step by step: every step that
// writes holds the item's lock and puts the previous step's change into the
// file; a step on an item the job still holds keeps its lock (no release,
// no gap for another workstation, no re-read of what cannot have changed);
// releases only where the job releases.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "batch/kategori_job.h"
#include "kategori_fixture.h"
#include "platform/table/lock_layout.h"

namespace pos::testing {
namespace {

struct Event {
  std::string op;  // lock unlock write read, and index: a step in MASTPOS1
  uint32_t recno;
  size_t call;  // position in the whole trace
};

class KategoriLockTrace : public KategoriFixture {
 protected:
  // Record locks, releases, writes and reads of MASTPOS records between two
  // positions of the trace.
  std::vector<Event> events(size_t from, size_t to) {
    const RawTable t = table("MASTPOS");
    const auto bytes = fileBytes("MASTPOS.dbf");
    const size_t headerLen = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
    const size_t recLen = t.records.empty() ? 1 : t.records[0].size();
    std::vector<Event> out;
    for (size_t i = from; i < to; ++i) {
      const FsCall& c = fs.calls[i];
      if (c.path.ends_with("MASTPOS1.ntx") && (c.op == "lockwait" || c.op == "lock")) {
        out.push_back({"index", 0, i});
        continue;
      }
      if (!c.path.ends_with("MASTPOS.dbf")) continue;
      const bool recordLock = c.offset > locks::kBase && c.offset < locks::kBase + 1'000'000 &&
                              c.length == locks::kRecordLength;
      if ((c.op == "lock" && c.ok) || c.op == "unlock") {
        if (recordLock) out.push_back({c.op, uint32_t(c.offset - locks::kBase), i});
      } else if ((c.op == "write" || c.op == "read") && c.offset >= headerLen &&
                 c.offset < locks::kBase && c.length == recLen) {
        out.push_back({c.op, uint32_t((c.offset - headerLen) / recLen + 1), i});
      }
    }
    return out;
  }
  static std::vector<Event> of(const std::vector<Event>& ev, uint32_t recno) {
    std::vector<Event> out;
    for (const auto& e : ev)
      if (e.recno == recno) out.push_back(e);
    return out;
  }
  static size_t count(const std::vector<Event>& ev, const std::string& op) {
    size_t n = 0;
    for (const auto& e : ev) n += e.op == op;
    return n;
  }
  static std::string ops(const std::vector<Event>& ev, const std::string& keep) {
    std::string s;
    for (const auto& e : ev)
      if (keep.find(e.op[0]) != std::string::npos) s += e.op[0];
    return s;
  }
  // Position of the first event matching, from index `start`; npos if none.
  static size_t find(const std::vector<Event>& ev, const std::string& op, uint32_t recno,
                     size_t start = 0) {
    for (size_t i = start; i < ev.size(); ++i)
      if (ev[i].op == op && ev[i].recno == recno) return i;
    return std::string::npos;
  }
};

TEST_F(KategoriLockTrace, EveryStepLocksAndWritesOnItsOwnAndReleasesWhereTheJobDoes) {
  // Item codes run backwards, so MASTPOS1 visits records 4, 3, 2, 1.
  writeShop({{"KAPAS BULAT", "G2", "8991111111111", "ABCD"},
             {"SINGLET BAYI", "G1", "8991111111128", "ABCD"},
             {"JB BABY OIL", "G2", "8991234500000", "ABCD"},    // assignment, rules 9 and 42
             {"JB CREAM 50G", "G2", "8991111111135", "ABCD"}},  // rules 9 and 26
            {{"G1", "SINGLET"}, {"G2", "SUSU FORMULA"}}, {{"8991234500000", "9030"}});
  std::vector<size_t> marks;
  keys.setBeforeWait([&] { marks.push_back(fs.calls.size()); });
  // Index locks held for no time: every step in MASTPOS1 shows in the trace,
  // so that it tells where the job moves on.
  ws.indexReadHolds().setTimes({}, {});
  fs.calls.clear();
  script.type('x');
  script.type(13);
  MAIN(ctx);
  ASSERT_EQ(marks.size(), 2u);
  size_t pass2 = marks[0];
  while (pass2 < marks[1] && !(fs.calls[pass2].path.ends_with("B.ntx"))) ++pass2;
  const auto one = events(marks[0], pass2);
  const auto two = events(pass2, marks[1]);

  // Pass 1: the default, and the group rule's write.
  for (uint32_t r : {1u, 3u, 4u}) EXPECT_EQ(count(of(one, r), "lock"), 1u) << "record " << r;
  // Locked and read (the step to it reads nothing: the lock reads it);
  // 9999 is written by the group rule's lock, which keeps the lock; 9006 is
  // written and released by the release in area 1.
  EXPECT_EQ(ops(of(one, 2), "rlwu"), "lrwwu");

  // An item whose group did not match is still locked when the job has
  // moved on to the next item; it is released by the next item's lock.
  for (auto [item, next] : {std::pair{4u, 3u}, {3u, 2u}}) {
    const size_t locked = find(one, "lock", item);
    const size_t movedOn = find(one, "index", 0, locked);
    const size_t released = find(one, "unlock", item, locked);
    ASSERT_NE(released, std::string::npos) << "record " << item;
    EXPECT_LT(movedOn, released) << "record " << item << " released before moving on";
    EXPECT_EQ(one[released + 1].op, "lock");
    EXPECT_EQ(one[released + 1].recno, next);
  }
  // The matched item releases its own lock before moving on.
  {
    const auto mine = of(one, 2);
    const size_t released = find(one, "unlock", 2, find(one, "lock", 2));
    EXPECT_EQ(one[released].call, mine.back().call);
    EXPECT_LT(released, find(one, "lock", 1, released));
    EXPECT_EQ(one[released + 1].op, "index") << "moved on before the release";
  }
  // The last item keeps its lock into pass 2, until the first lock there.
  EXPECT_EQ(find(one, "unlock", 1), std::string::npos);
  ASSERT_FALSE(two.empty());
  EXPECT_EQ(two[0].op, "unlock");
  EXPECT_EQ(two[0].recno, 1u);

  // Pass 2. Record 3: the assignment, written and released at once; rule 9
  // locks again; rule 42 finds the item held, writes rule 9's code and
  // keeps the lock; its own code goes out with the release.
  EXPECT_EQ(ops(of(two, 3), "lwu"), "lwulwwu");
  // Record 4: rules 9 and 26 give the same code: one write, one lock.
  EXPECT_EQ(ops(of(two, 4), "lwu"), "lwu");
  // Nothing to write, nothing locked.
  EXPECT_EQ(count(of(two, 2), "lock"), 0u);
  EXPECT_EQ(count(of(two, 1), "lock"), 0u);
  // Every item is released before the next one is read.
  for (auto [item, next] : {std::pair{4u, 3u}, {3u, 2u}}) {
    const auto mine = of(two, item);
    const size_t lastRelease = mine.back().call;
    EXPECT_EQ(mine.back().op, "unlock");
    EXPECT_LT(lastRelease, of(two, next).empty() ? SIZE_MAX : fs.calls.size());
    for (const auto& e : of(two, next)) EXPECT_GT(e.call, lastRelease) << "record " << next;
  }

  const RawTable after = table("MASTPOS");
  EXPECT_EQ(after.get(0, "M_VEND"), "9999");
  EXPECT_EQ(after.get(1, "M_VEND"), "9006");
  EXPECT_EQ(after.get(2, "M_VEND"), "9006");
  EXPECT_EQ(after.get(3, "M_VEND"), "9001");
}

// Every file call of each pass, by kind, with the index locks held across
// steps (for longer than the test runs, so that the trace is the same every
// time). The walk of MASTPOS1 and the seeks in GROUP and B lock each index
// once per pass; what remains per item is its record and its locks.
TEST_F(KategoriLockTrace, CallsOfEachPass) {
  writeShop({{"KAPAS BULAT", "G2", "8991111111111", "ABCD"},
             {"SINGLET BAYI", "G1", "8991111111128", "ABCD"},
             {"JB BABY OIL", "G2", "8991234500000", "ABCD"},
             {"JB CREAM 50G", "G2", "8991111111135", "ABCD"}},
            {{"G1", "SINGLET"}, {"G2", "SUSU FORMULA"}}, {{"8991234500000", "9030"}});
  std::vector<size_t> marks;
  keys.setBeforeWait([&] { marks.push_back(fs.calls.size()); });
  ws.indexReadHolds().setTimes(std::chrono::hours(1), {});
  fs.calls.clear();
  script.type('x');
  script.type(13);
  MAIN(ctx);
  ASSERT_EQ(marks.size(), 2u);
  // Pass 2 begins where MASTPOS1 is locked the second time.
  size_t pass2 = marks[0];
  for (int seen = 0; pass2 < marks[1]; ++pass2) {
    const FsCall& c = fs.calls[pass2];
    if (c.path.ends_with("MASTPOS1.ntx") && c.op == "lockwait" && ++seen == 2) break;
  }
  using Calls = std::map<std::string, int>;
  auto calls = [&](size_t from, size_t to, const std::string& file) {
    Calls out;
    for (size_t i = from; i < to; ++i)
      if (fs.calls[i].path.ends_with(file)) ++out[fs.calls[i].op];
    return out;
  };
  // Pass 1. MASTPOS1: locked once, its header and its one page read, let
  // go when the pass ends.
  EXPECT_EQ(calls(marks[0], pass2, "MASTPOS1.ntx"),
            (Calls{{"lockwait", 1}, {"read", 2}, {"unlock", 1}}));
  // GROUP: taken without waiting while MASTPOS1 is held, header and page;
  // then only the group records that the seeks find, one read each.
  EXPECT_EQ(calls(marks[0], pass2, "GROUP.ntx"), (Calls{{"lock", 1}, {"read", 2}, {"unlock", 1}}));
  EXPECT_EQ(calls(marks[0], pass2, "GROUP.dbf"), (Calls{{"read", 4}}));
  // Items: a lock and the read under it each (none before it), the default
  // written, record 2's group code written too; records 4 and 3 let go by
  // the next item's lock, record 2 by the job's release, record 1 kept.
  EXPECT_EQ(calls(marks[0], pass2, "MASTPOS.dbf"),
            (Calls{{"lock", 4}, {"read", 4}, {"write", 5}, {"unlock", 3}}));
  // Pass 2: MASTPOS1 and B once each (MASTPOS1's page still cached). Each
  // item read before its barcode seek, and again under each new lock:
  // record 4 once (rules 9 and 26, one write), record 3 twice (the
  // assignment; then rules 9 and 42, two writes); record 1's lock from
  // pass 1 let go by the first lock; the table's date and the disk at the
  // end.
  EXPECT_EQ(calls(pass2, marks[1], "MASTPOS1.ntx"),
            (Calls{{"lockwait", 1}, {"read", 1}, {"unlock", 1}}));
  EXPECT_EQ(calls(pass2, marks[1], "B.ntx"), (Calls{{"lock", 1}, {"read", 2}, {"unlock", 1}}));
  EXPECT_EQ(calls(pass2, marks[1], "PETAKOD.dbf"), (Calls{{"read", 1}}));
  EXPECT_EQ(
      calls(pass2, marks[1], "MASTPOS.dbf"),
      (Calls{{"lock", 3}, {"read", 4 + 3}, {"write", 1 + 3 + 1}, {"unlock", 1 + 3}, {"sync", 1}}));
}

}  // namespace
}  // namespace pos::testing
