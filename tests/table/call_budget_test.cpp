// The file calls each common operation may make on a shared table.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/table/bulk_records.h"
#include "platform/table/lock_layout.h"
#include "platform/table/work_area.h"
#include "support/counting_file_system.h"
#include "dbf_fixture.h"
#include "table_test_support.h"

namespace pos {
namespace {

class CallBudget : public ::testing::Test, protected test::CountedTables {
 protected:
  void SetUp() override {
    std::vector<test::RowSpec> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({{std::to_string(5000 - i), std::to_string(i)}});
    test::writeDbf(dir / "T.dbf", {{"CODE", 'C', 6}, {"QTY", 'N', 6}}, rows);
    ws.use(dir / "T");
    ASSERT_TRUE(ws.used());
  }
  using Calls = std::map<std::string, int>;
  // The calls an operation makes, counted by kind.
  Calls measure(const std::function<void()>& op) {
    fs.calls.clear();
    op();
    Calls out;
    for (const auto& c : fs.calls)
      ++out[c.op == "lock" ? "tryLock" : c.op == "lockwait" ? "lockWait" : c.op];
    return out;
  }
};

TEST_F(CallBudget, RecordLockAndMoves) {
  ws.go(5);
  EXPECT_EQ(measure([&] { ws.recordLock(); }), (Calls{{"tryLock", 1}, {"read", 1}}));
  ws.skip(1);
  EXPECT_EQ(measure([&] { ws.recordLock(); }), (Calls{{"unlock", 1}, {"tryLock", 1}, {"read", 1}}));
  ws.setField("CODE", Value("X"));
  EXPECT_EQ(measure([&] { ws.skip(1); }), (Calls{{"write", 1}, {"read", 1}}));
  EXPECT_EQ(measure([&] { ws.recordLock(); }), (Calls{{"unlock", 1}, {"tryLock", 1}, {"read", 1}}));
  // Locking the record the area holds: the pending change goes out, the
  // lock stays and nothing is read again.
  ws.setField("CODE", Value("X"));
  EXPECT_EQ(measure([&] { ws.recordLock(); }), (Calls{{"write", 1}}));
  EXPECT_EQ(measure([&] { ws.recordLock(); }), Calls{});
  EXPECT_EQ(ws.field("CODE").str(), "X     ");
  ws.commit();
  ASSERT_TRUE(ws.recordLock());
  // Unchanged values write nothing, not even the header's date.
  ws.setField("CODE", Value("X"));
  ws.setField("QTY", Value(ws.field("QTY").num()));
  EXPECT_EQ(measure([&] {
              ws.unlock();
              ws.commit();
            }),
            (Calls{{"unlock", 1}}));
  EXPECT_EQ(measure([&] { ws.goBottom(); }), (Calls{{"read", 2}}));
  EXPECT_EQ(measure([&] { ws.skip(-1); }), (Calls{{"read", 1}}));
  EXPECT_EQ(measure([&] { ws.skip(2); }), (Calls{{"read", 2}}));  // last record, then the count
  EXPECT_TRUE(ws.eof());
}

TEST_F(CallBudget, AppendAndCommit) {
  EXPECT_EQ(measure([&] { ws.append(); }),
            (Calls{{"lockWait", 1}, {"read", 1}, {"write", 2}, {"unlock", 1}, {"tryLock", 1}}));
  ws.setField("CODE", Value("NEW"));
  EXPECT_EQ(measure([&] { ws.commit(); }), (Calls{{"write", 2}, {"sync", 1}}));
  EXPECT_EQ(measure([&] { ws.commit(); }), Calls{});
}

TEST_F(CallBudget, SkipInIndexOrder) {
  ws.createIndex(dir / "TCODE", "CODE");
  ws.addIndex(dir / "TCODE");
  for (ws.goTop(); !ws.eof(); ws.skip(1)) {
  }
  ws.goTop();
  ws.skip(7);
  // index lock, index header, index unlock; the record only when asked for
  EXPECT_EQ(measure([&] { ws.skip(1); }), (Calls{{"lockWait", 1}, {"read", 1}, {"unlock", 1}}));
  EXPECT_EQ(measure([&] { ws.field("QTY"); }), (Calls{{"read", 1}}));
  EXPECT_EQ(measure([&] { ws.field("CODE"); }), Calls{});
  // A lock reads it anyway: no read before it.
  ws.skip(1);
  EXPECT_EQ(measure([&] { ws.recordLock(); }), (Calls{{"tryLock", 1}, {"read", 1}}));
  EXPECT_EQ(ws.field("QTY").num(), 190);  // codes run backwards: the tenth from the bottom
  // Going to a record by its number to lock it reads nothing: the lock
  // reads the record.
  WorkArea& area = *ws.area(ws.current());
  EXPECT_EQ(measure([&] { area.goUnread(3); }), Calls{});
  EXPECT_EQ(measure([&] { ws.recordLock(); }), (Calls{{"unlock", 1}, {"tryLock", 1}, {"read", 1}}));
  EXPECT_EQ(ws.field("QTY").num(), 2);
}

// Held index reads: a walk in index order with a seek in another index at
// every step locks each index once, and releases both before waiting.
TEST_F(CallBudget, HeldIndexReads) {
  std::vector<test::RowSpec> rows;
  for (int i = 0; i < 200; ++i)
    rows.push_back({{std::to_string(7000 + i), "N" + std::to_string(i)}});
  test::writeDbf(dir / "G.dbf", {{"KODE", 'C', 6}, {"NAMA", 'C', 6}}, rows);
  ws.createIndex(dir / "TCODE", "CODE");
  ws.addIndex(dir / "TCODE");
  ws.select(2);
  ws.use(dir / "G");
  ws.createIndex(dir / "GKODE", "KODE");
  ws.addIndex(dir / "GKODE");
  ws.select(1);
  ws.indexReadHolds().setTimes(std::chrono::hours(1), {});
  ws.holdIndexReads(true);
  auto step = [&] {
    ws.select(1);
    ws.skip(1);
    const Value qty = ws.field("QTY");
    ws.select(2);
    ws.seek(Value(std::to_string(7000 + int(qty.num()))));
    EXPECT_TRUE(ws.found());
  };
  ws.select(1);
  ws.goTop();
  // The first step takes the second index's lock without waiting (another
  // is held), reads its header and pages and the record it found.
  Calls first = measure(step);
  EXPECT_EQ(first["tryLock"], 1) << ::testing::PrintToString(first);
  EXPECT_EQ(first["lockWait"] + first["unlock"], 0) << ::testing::PrintToString(first);
  // Then a step costs the two records it reads and nothing else (both
  // trees' pages are cached by now).
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(measure(step), (Calls{{"read", 2}}));
  // Refused record lock: every held index lock goes, the caller may wait.
  auto other = realFileSystem().open(dir / "T.dbf", OpenAccess::ReadWrite);
  ws.select(1);
  ASSERT_TRUE(other->tryLock(locks::recordOffset(ws.recno()), 1, LockKind::Exclusive));
  EXPECT_EQ(measure([&] { EXPECT_FALSE(ws.recordLock()); }),
            (Calls{{"tryLock", 1}, {"unlock", 2}}));
  // The next step takes them again and checks both headers.
  EXPECT_EQ(measure(step), (Calls{{"lockWait", 1}, {"tryLock", 1}, {"read", 4}}));
  // Holds that have had their time go when the loop asks, and in the
  // pause after them every read takes its lock on its own.
  EXPECT_FALSE(ws.indexReadHolds().letGoWhenDue());
  ws.indexReadHolds().setTimes({}, std::chrono::hours(1));
  EXPECT_EQ(measure([&] { EXPECT_TRUE(ws.indexReadHolds().letGoWhenDue()); }),
            (Calls{{"unlock", 2}}));
  EXPECT_FALSE(ws.indexReadHolds().letGoWhenDue());
  EXPECT_EQ(measure(step), (Calls{{"lockWait", 2}, {"read", 4}, {"unlock", 2}}));
  ws.holdIndexReads(false);
  EXPECT_EQ(measure(step), (Calls{{"lockWait", 2}, {"read", 4}, {"unlock", 2}}));
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// Durable when done: writing all and closing flush every file this
// workstation changed, once, and leave the others alone.
// Fields of all records in one read after the count; a look-up in the
// index that reads no record and leaves the position alone.
TEST_F(CallBudget, BulkCopyAndLookUp) {
  ws.createIndex(dir / "TCODE", "CODE");
  ws.addIndex(dir / "TCODE");
  ws.go(7);
  BulkRecords copy;
  DbfTable& table = *ws.area(ws.current())->table();
  EXPECT_EQ(measure([&] { copy.read(table, {"qty", "CODE"}); }), (Calls{{"read", 2}}));
  ASSERT_EQ(copy.count(), 200u);
  EXPECT_FALSE(copy.holds(0));
  EXPECT_FALSE(copy.holds(201));
  EXPECT_EQ(copy.field(5, 1).str(), "4996  ");
  EXPECT_EQ(copy.field(200, 0).num(), 199);
  EXPECT_TRUE(copy.same(5, 1, Value("4996")));  // padded as a write would pad it
  EXPECT_FALSE(copy.same(5, 1, Value("4995")));
  EXPECT_TRUE(copy.same(5, 0, Value(4.0)));
  EXPECT_THROW(copy.read(table, {"CODE", "NOPE"}), RtError);

  // Only the records counted when it was read.
  ws.append();
  ws.unlock();
  EXPECT_FALSE(copy.holds(201));
  copy.read(table, {"CODE"});
  EXPECT_TRUE(copy.holds(201));

  ws.go(7);
  std::optional<uint32_t> found;
  const Calls calls = measure([&] { found = ws.area(ws.current())->lookUp(Value("4990")); });
  EXPECT_EQ(found, std::optional<uint32_t>(11));
  for (const auto& c : fs.calls) EXPECT_FALSE(c.path.ends_with("T.dbf")) << c.op;
  EXPECT_EQ(calls.count("write"), 0u);
  EXPECT_EQ(ws.recno(), 7u);
  EXPECT_EQ(ws.area(ws.current())->lookUp(Value("9")), std::nullopt);
  ws.seek(Value("4990"));
  EXPECT_EQ(ws.recno(), 11u);
}

// A skip over records the filter hides waits for nothing between them:
// the index lock is taken once for the run and let go at its end; a run
// right after it takes it once again, however long the pause after a whole
// hold may be.
TEST_F(CallBudget, ARunOfHiddenRecordsLocksTheIndexOnce) {
  ws.createIndex(dir / "TCODE", "CODE");
  ws.addIndex(dir / "TCODE");
  ws.indexReadHolds().setTimes(std::chrono::hours(1), std::chrono::hours(1));
  ws.setFilter("QTY = 0 .OR. QTY = 100 .OR. QTY = 199");
  ws.goTop();
  ASSERT_EQ(ws.field("QTY").num(), 199);
  for (int qty : {100, 0}) {
    const Calls calls = measure([&] { ws.skip(1); });
    ASSERT_EQ(ws.field("QTY").num(), qty);
    // The step to the next entry, then the run of 99 hidden records.
    EXPECT_EQ(calls.at("lockWait"), 2) << qty;
    EXPECT_EQ(calls.at("unlock"), 2) << qty;
    EXPECT_EQ(calls.count("tryLock"), 0u) << qty;
    EXPECT_FALSE(ws.indexReadHolds().anyHeld());
  }
}

TEST_F(CallBudget, CommitAndCloseSyncEachChangedFileOnce) {
  ws.createIndex(dir / "TCODE", "CODE");
  ws.createIndex(dir / "TQTY", "QTY");
  ws.addIndex(dir / "TCODE");
  ws.addIndex(dir / "TQTY");
  auto syncs = [&] {
    std::map<std::string, int> out;
    for (const auto& c : fs.calls)
      if (c.op == "sync") ++out[c.path.substr(c.path.rfind('/') + 1)];
    return out;
  };
  ws.go(3);
  ASSERT_TRUE(ws.recordLock());
  ws.setField("CODE", Value("ZZZ"));  // moves the key of TCODE only
  fs.calls.clear();
  ws.commitAll();
  EXPECT_EQ(syncs(), (std::map<std::string, int>{{"T.dbf", 1}, {"TCODE.ntx", 1}}));
  fs.calls.clear();
  ws.close();
  EXPECT_EQ(syncs(), (std::map<std::string, int>{}));
  // A change that only a close writes out is flushed by the close.
  ws.use(dir / "T");
  ws.addIndex(dir / "TCODE");
  ws.go(4);
  ASSERT_TRUE(ws.recordLock());
  ws.setField("CODE", Value("YYY"));
  fs.calls.clear();
  ws.close();
  EXPECT_EQ(syncs(), (std::map<std::string, int>{{"T.dbf", 1}, {"TCODE.ntx", 1}}));
}

}  // namespace
}  // namespace pos
