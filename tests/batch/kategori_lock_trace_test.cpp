// The lock protocol of the category job, read from the file seam: which
// record is locked, read, written and released when. Other workstations see
// exactly this: an item that a pass changes is locked, read again, written
// once and released before anything else is read or locked, in index
// order; an item the pass leaves as it is, is neither locked nor read on
// its own.
#include <gtest/gtest.h>

#include <algorithm>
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
  // Where pass 2 begins: its copy of the items starts with the second read
  // of MASTPOS's record count after the start key.
  size_t passTwoStart(size_t from, size_t to) const {
    for (int seen = 0; from < to; ++from) {
      const FsCall& c = fs.calls[from];
      if (c.path.ends_with("MASTPOS.dbf") && c.op == "read" && c.offset == 4 && ++seen == 2)
        return from;
    }
    return to;
  }
};

TEST_F(KategoriLockTrace, AnItemIsLockedOnlyForAChangeAndReleasedBeforeTheWalkMovesOn) {
  // Item codes run backwards, so MASTPOS1 visits records 4, 3, 2, 1.
  writeShop({{"KAPAS BULAT", "G2", "8991111111111", "ABCD"},
             {"SINGLET BAYI", "G1", "8991111111128", "ABCD"},
             {"JB BABY OIL", "G2", "8991234500000", "ABCD"},    // assignment, rules 9 and 42
             {"JB CREAM 50G", "G2", "8991111111135", "ABCD"}},  // rules 9 and 26
            {{"G1", "SINGLET"}, {"G2", "SUSU FORMULA"}}, {{"8991234500000", "9030"}});
  std::vector<size_t> marks;
  keys.setBeforeWait([&] { marks.push_back(fs.calls.size()); });
  // Index locks held for no time: every look into MASTPOS1 shows in the
  // trace.
  ws.indexReadHolds().setTimes({}, {});
  fs.calls.clear();
  script.type('x');
  script.type(13);
  MAIN(ctx);
  ASSERT_EQ(marks.size(), 2u);
  const size_t pass2 = passTwoStart(marks[0], marks[1]);
  const auto one = events(marks[0], pass2);
  const auto two = events(pass2, marks[1]);

  // Pass 1 changes every item (ABCD is no code of its): each is locked,
  // read under the lock, written once (record 2 straight to the group
  // code) and released, before anything else happens. The walk reads no
  // record: the copy of the pass was read in bulk.
  auto expectLockedChanges = [&](const std::vector<Event>& ev, std::vector<uint32_t> order,
                                 const char* pass) {
    std::vector<uint32_t> locked;
    for (const auto& e : ev)
      if (e.op == "lock") locked.push_back(e.recno);
    EXPECT_EQ(locked, order) << pass;
    for (uint32_t r : order) {
      const auto mine = of(ev, r);
      EXPECT_EQ(ops(mine, "lrwu"), "lrwu") << pass << " record " << r;
      // Nothing of another record, and no step in MASTPOS1, in between.
      const size_t from = size_t(std::find_if(ev.begin(), ev.end(),
                                              [&](const Event& e) { return e.call == mine[0].call; }) -
                                 ev.begin());
      for (size_t i = from; i < from + mine.size() && i < ev.size(); ++i)
        EXPECT_EQ(ev[i].recno, r) << pass << " record " << r << ": " << ev[i].op;
    }
    for (const auto& e : ev) {
      if (e.op == "read") {
        EXPECT_NE(std::find(order.begin(), order.end(), e.recno), order.end()) << pass;
      }
    }
  };
  expectLockedChanges(one, {4, 3, 2, 1}, "pass 1");
  // Pass 2: records 4 and 3 change (rules 9 and 26 give one code; the
  // assignment and rules 9 and 42, the last one's code): one write each.
  // Records 2 and 1 keep pass 1's code: not locked, not read.
  expectLockedChanges(two, {4, 3}, "pass 2");

  const RawTable after = table("MASTPOS");
  EXPECT_EQ(after.get(0, "M_VEND"), "9999");
  EXPECT_EQ(after.get(1, "M_VEND"), "9006");
  EXPECT_EQ(after.get(2, "M_VEND"), "9006");
  EXPECT_EQ(after.get(3, "M_VEND"), "9001");
}

// Every file call of each pass, by kind, with the index locks held across
// steps (for longer than the test runs, so that the trace is the same every
// time). Each table the pass consults is read in bulk once (its count and
// its records); the walk of MASTPOS1 and the seeks in GROUP and B lock each
// index once per batch (here one), and MASTPOS1 once more after it, to see
// that no item follows; what remains per item is the lock, read, write and
// release of a change.
TEST_F(KategoriLockTrace, CallsOfEachPass) {
  writeShop({{"KAPAS BULAT", "G2", "8991111111111", "9999"},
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
  const size_t pass2 = passTwoStart(marks[0], marks[1]);
  using Calls = std::map<std::string, int>;
  auto calls = [&](size_t from, size_t to, const std::string& file) {
    Calls out;
    for (size_t i = from; i < to; ++i)
      if (fs.calls[i].path.ends_with(file)) ++out[fs.calls[i].op];
    return out;
  };
  // Pass 1. MASTPOS1: locked, its header and its one page read, let go
  // before the batch's writes; then locked and its header read once more.
  // GROUP: taken without waiting while MASTPOS1 is held, its header and
  // page read, let go with it; its records in bulk.
  EXPECT_EQ(calls(marks[0], pass2, "MASTPOS1.ntx"),
            (Calls{{"lockwait", 2}, {"read", 3}, {"unlock", 2}}));
  EXPECT_EQ(calls(marks[0], pass2, "GROUP.ntx"), (Calls{{"lock", 1}, {"read", 2}, {"unlock", 1}}));
  EXPECT_EQ(calls(marks[0], pass2, "GROUP.dbf"), (Calls{{"read", 2}}));
  // Items: in bulk, then records 4, 3 and 2 changed (record 1 has its
  // code already): a lock, the read under it, a write and a release each.
  EXPECT_EQ(calls(marks[0], pass2, "MASTPOS.dbf"),
            (Calls{{"lock", 3}, {"read", 2 + 3}, {"write", 3}, {"unlock", 3}}));
  // Pass 2: MASTPOS1's page still cached, its header read each time; B
  // once; PETAKOD in bulk. Records 4 and 3 changed; the table's date and
  // the disk at the end.
  EXPECT_EQ(calls(pass2, marks[1], "MASTPOS1.ntx"),
            (Calls{{"lockwait", 2}, {"read", 2}, {"unlock", 2}}));
  EXPECT_EQ(calls(pass2, marks[1], "B.ntx"), (Calls{{"lock", 1}, {"read", 2}, {"unlock", 1}}));
  EXPECT_EQ(calls(pass2, marks[1], "PETAKOD.dbf"), (Calls{{"read", 2}}));
  EXPECT_EQ(calls(pass2, marks[1], "MASTPOS.dbf"),
            (Calls{{"lock", 2}, {"read", 2 + 2}, {"write", 2 + 1}, {"unlock", 2}, {"sync", 1}}));
}

}  // namespace
}  // namespace pos::testing
