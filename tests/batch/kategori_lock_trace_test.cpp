// The lock protocol of the category job, read from the file seam: which
// record is locked, read, written and released when. Other workstations see
// exactly this: every item is locked, read under the lock, written once when
// its code changes and released before anything else is read or locked, in
// index order.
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
};

TEST_F(KategoriLockTrace, EveryItemIsLockedReadAndReleasedWrittenOnlyWhenItsCodeChanges) {
  // Item codes run backwards, so MASTPOS1 visits records 4, 3, 2, 1.
  writeShop({{"KAPAS BULAT", "G2", "8991111111111", "9999"},   // has its code already
             {"SINGLET BAYI", "G1", "8991111111128", "ABCD"},  // group rule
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
  const auto ev = events(marks[0], marks[1]);

  std::vector<uint32_t> locked;
  for (const auto& e : ev)
    if (e.op == "lock") locked.push_back(e.recno);
  EXPECT_EQ(locked, (std::vector<uint32_t>{4, 3, 2, 1}));
  const std::map<uint32_t, std::string> expected = {{4, "lrwu"}, {3, "lrwu"}, {2, "lrwu"}, {1, "lru"}};
  for (const auto& [r, want] : expected) {
    const auto mine = of(ev, r);
    ASSERT_FALSE(mine.empty()) << "record " << r;
    EXPECT_EQ(ops(mine, "lrwu"), want) << "record " << r;
    // Nothing of another record, and no step in MASTPOS1, in between.
    const size_t from = size_t(std::find_if(ev.begin(), ev.end(),
                                            [&](const Event& e) { return e.call == mine[0].call; }) -
                               ev.begin());
    for (size_t i = from; i < from + mine.size() && i < ev.size(); ++i)
      EXPECT_EQ(ev[i].recno, r) << "record " << r << ": " << ev[i].op;
  }

  const RawTable after = table("MASTPOS");
  EXPECT_EQ(after.get(0, "M_VEND"), "9999");
  EXPECT_EQ(after.get(1, "M_VEND"), "9006");
  EXPECT_EQ(after.get(2, "M_VEND"), "9006");
  EXPECT_EQ(after.get(3, "M_VEND"), "9001");
}

// Every file call of the pass, by kind, with the index locks held across
// items (for longer than the test runs, so that the trace is the same every
// time). Each code table the pass consults is read in bulk once (its count
// and its records); the walk of MASTPOS1 and the seeks in GROUP lock each
// index once; the barcodes are answered from PETAKOD's copy, B left alone;
// what remains per item is its lock, read and release, and a write for a
// change.
TEST_F(KategoriLockTrace, CallsOfThePass) {
  writeShop({{"KAPAS BULAT", "G2", "8991111111111", "9999"},
             {"SINGLET BAYI", "G1", "8991111111128", "ABCD"},
             {"BABY OIL", "G2", "8991234500001", "ABCD"},
             {"JB CREAM 50G", "G2", "8991111111135", "ABCD"}},
            {{"G1", "SINGLET"}, {"G2", "SUSU FORMULA"}}, {{"8991234500001", "9030"}});
  std::vector<size_t> marks;
  keys.setBeforeWait([&] { marks.push_back(fs.calls.size()); });
  ws.indexReadHolds().setTimes(std::chrono::hours(1), {});
  fs.calls.clear();
  script.type('x');
  script.type(13);
  MAIN(ctx);
  ASSERT_EQ(marks.size(), 2u);
  using Calls = std::map<std::string, int>;
  auto calls = [&](const std::string& file) {
    Calls out;
    for (size_t i = marks[0]; i < marks[1]; ++i)
      if (fs.calls[i].path.ends_with(file)) ++out[fs.calls[i].op];
    return out;
  };
  // MASTPOS1: locked, its header and its one page read; the look for an
  // entry after the last one is answered by the page held.
  EXPECT_EQ(calls("MASTPOS1.ntx"), (Calls{{"lockwait", 1}, {"read", 2}, {"unlock", 1}}));
  // GROUP (records 1 and 2: no rule, no assignment): taken without waiting
  // while MASTPOS1 is held, header and page read; the table's count and
  // records in bulk. PETAKOD (every item without a rule) likewise, its index
  // not at all.
  EXPECT_EQ(calls("GROUP.ntx"), (Calls{{"lock", 1}, {"read", 2}, {"unlock", 1}}));
  EXPECT_EQ(calls("GROUP.dbf"), (Calls{{"read", 2}}));
  EXPECT_EQ(calls("B.ntx"), Calls{});
  EXPECT_EQ(calls("PETAKOD.dbf"), (Calls{{"read", 2}}));
  // Items: four locks, reads and releases, three writes; the table's date
  // and the disk at the end.
  EXPECT_EQ(calls("MASTPOS.dbf"),
            (Calls{{"lock", 4}, {"read", 4}, {"write", 3 + 1}, {"unlock", 4}, {"sync", 1}}));
}

}  // namespace
}  // namespace pos::testing
