// Writing fields under locks, appends, and keeping the indexes in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "dbf_fixture.h"
#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::TableEnv;

// A record is 12 bytes: the deletion flag, 4 for CODE and 7 for PRICE. The header is 97 bytes: 32,
// plus two 32-byte field descriptors, plus one terminator byte.
const std::vector<test::FieldSpec> kFields = {{"CODE", 'C', 4}, {"PRICE", 'N', 7, 2}};

// Stores the checker's faults through the pointer, which must not be null, and returns whatever
// entries it gathered.
std::vector<NtxEntry> entriesOf(const std::string& path, std::vector<std::string>* faults) {
  auto f = realFileSystem().open(path, OpenAccess::Read);
  std::vector<NtxEntry> out;
  *faults = checkNtxStructure(*f, &out);
  return out;
}

// What an index on CODE must hold for the table as it is now.
std::vector<std::pair<std::string, uint32_t>> expectedCodeIndex(Workspace& ws) {
  // Collects (CODE, recno) in natural order and sorts by key, then record number. This is the
  // order an index on CODE must hold. It leaves the area at order 0 and at eof.
  std::vector<std::pair<std::string, uint32_t>> out;
  ws.setOrder(0);
  for (ws.goTop(); !ws.eof(); ws.skip(1)) out.emplace_back(ws.field("CODE").str(), ws.recno());
  std::sort(out.begin(), out.end());
  return out;
}

void expectIndexMatches(Workspace& ws, const std::string& path) {
  std::vector<std::string> faults;
  auto entries = entriesOf(path, &faults);
  // The message is built only when the expectation fails, so front() is read only when faults is
  // not empty.
  EXPECT_TRUE(faults.empty()) << faults.front();
  std::vector<std::pair<std::string, uint32_t>> got;
  for (const auto& e : entries) got.emplace_back(e.key, e.recno);
  EXPECT_EQ(got, expectedCodeIndex(ws));
}

TEST(WriteField, SharedTableNeedsTheRecordOrFileLock) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}, {"B", "2"}});
  std::string before = test::readFile(env.at("T.dbf"));
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  // Without a lock, both the write and the delete are reported and change nothing, in memory or on
  // disk.
  ws.setField("CODE", Value("X"));
  EXPECT_EQ(env.errors.last(), "Record not locked: T record 1");
  EXPECT_EQ(env.errors.seen.back().operation, "write field");
  ws.deleteRecord();
  EXPECT_EQ(env.errors.last(), "Record not locked: T record 1");
  EXPECT_EQ(ws.field("CODE").str(), "A   ");
  ws.commit();
  EXPECT_EQ(test::readFile(env.at("T.dbf")), before);

  ASSERT_TRUE(ws.recordLock());
  ws.setField("CODE", Value("XY"));
  ws.setField("PRICE", Value(-3.456));
  EXPECT_EQ(ws.field("CODE").str(), "XY  ");
  // Writes stay buffered while the lock is held and reach the file only on unlock.
  EXPECT_EQ(test::readFile(env.at("T.dbf")), before) << "written before the lock was released";
  ws.unlock();
  std::string after = test::readFile(env.at("T.dbf"));
  size_t rec1 = 32 + 2 * 32 + 1;
  // Record 1 starts at byte 97: the flag, "XY" padded to 4, and -3.456 rounded to "-3.46",
  // right-aligned in 7.
  EXPECT_EQ(after.substr(rec1, 12), " XY    -3.46");
  ws.skip(1);
  ws.setField("CODE", Value("Z"));
  EXPECT_EQ(env.errors.last(), "Record not locked: T record 2");

  ASSERT_TRUE(ws.fileLock());
  ws.setField("CODE", Value("Z"));
  // 100000 at two decimals needs nine characters, "100000.00", more than 7. So it is reported and
  // record 2's PRICE keeps its "      2".
  ws.setField("PRICE", Value(100000.0));
  EXPECT_EQ(env.errors.last(), "Number does not fit field PRICE (N 7,2): 100000");
  ws.deleteRecord();
  ws.go(1);
  ws.recall();
  ws.unlock();
  after = test::readFile(env.at("T.dbf"));
  // Record 2 is now the flag '*', then "Z   ", then "      2". The recall at 796 cleared record
  // 1's flag back to a blank.
  EXPECT_EQ(after.substr(rec1 + 12, 12), "*Z         2");
  EXPECT_EQ(after.substr(rec1, 1), " ");
}

TEST(WriteField, ExclusiveTableWritesWithoutLocks) {
  TableEnv env(OpenMode::Exclusive);
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}});
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  // An exclusive open writes without any lock, and lock calls succeed at once.
  ws.setField("CODE", Value("E"));
  EXPECT_TRUE(ws.recordLock());
  EXPECT_TRUE(ws.fileLock());
  ws.close();
  EXPECT_TRUE(env.errors.seen.empty()) << env.errors.last();
  EXPECT_EQ(test::readFile(env.at("T.dbf")).substr(32 + 64 + 1, 5), " E   ");
}

TEST(WriteField, LockingARecordReleasesTheAreasOtherRecordLocks) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}, {"B", "2"}});
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  // A second handle on the file counts as another holder, so conflicts() shows which byte ranges
  // the workspace holds.
  auto probe = realFileSystem().open(env.at("T.dbf"), OpenAccess::ReadWrite);
  auto heldElsewhere = [&](uint64_t off, uint64_t len) {
    return probe->conflicts(off, len, LockKind::Exclusive);
  };
  ASSERT_TRUE(ws.recordLock());
  EXPECT_TRUE(heldElsewhere(locks::recordOffset(1), 1));
  ws.skip(1);
  // Locking record 2 releases record 1's lock taken in the same area.
  ASSERT_TRUE(ws.recordLock());
  EXPECT_FALSE(heldElsewhere(locks::recordOffset(1), 1));
  EXPECT_TRUE(heldElsewhere(locks::recordOffset(2), 1));
  ASSERT_TRUE(ws.fileLock());
  EXPECT_TRUE(heldElsewhere(locks::kFileOffset, locks::kFileLength));
  EXPECT_TRUE(ws.recordLock());  // the file lock covers it
  ws.unlock();
  // After unlock, nothing from kBase through the end of the file-lock range is held.
  EXPECT_FALSE(heldElsewhere(locks::kBase, locks::kFileLength + 1));

  // A second area of the same table is another holder.
  ws.select(2);
  ws.use(env.at("T"));
  ASSERT_TRUE(ws.recordLock());
  ws.select(1);
  ws.go(1);
  // Area 2 holds record 1's lock, so area 1 can take neither record 1 nor the whole file. Record 2
  // is still free.
  EXPECT_FALSE(ws.recordLock());
  EXPECT_FALSE(ws.fileLock());
  ws.go(2);
  EXPECT_TRUE(ws.recordLock());
}

TEST(Append, WritesRecordEofAndCountThenDateOnCommit) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}});
  std::string before = test::readFile(env.at("T.dbf"));
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  ws.setNetErr(true);
  ASSERT_TRUE(ws.append());
  EXPECT_FALSE(ws.netErr());
  EXPECT_EQ(ws.recno(), 2u);
  EXPECT_EQ(ws.recCount(), 2u);
  ws.setField("CODE", Value("NEW"));
  ws.unlock();
  std::string after = test::readFile(env.at("T.dbf"));
  const size_t hl = 32 + 64 + 1, rl = 12;
  // The file is the 97-byte header, two 12-byte records and one 0x1A end-of-file byte.
  ASSERT_EQ(after.size(), hl + 2 * rl + 1);
  EXPECT_EQ(after.substr(hl + rl), " NEW        \x1A");
  // Byte 4 is the low byte of the record count.
  EXPECT_EQ(after[4], 2);
  // Only the count changed in the header; the date waits for the commit.
  EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
  EXPECT_EQ(after.substr(8, hl - 8), before.substr(8, hl - 8));
  ws.commit();
  after = test::readFile(env.at("T.dbf"));
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The year byte counts years since 1900, as tm_year does: 2024 is stored as 124.
  EXPECT_EQ(static_cast<unsigned char>(after[1]), tm.tm_year);
  EXPECT_EQ(after[2], tm.tm_mon + 1);
  EXPECT_EQ(after[3], tm.tm_mday);
}

TEST(Append, RecordsAppendedElsewhereAreSeen) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}});
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  ws.select(2);
  ws.use(env.at("T"));
  ws.append();
  ws.setField("CODE", Value("B"));
  ws.unlock();
  ws.select(1);
  // Area 1 sees the record area 2 appended without reopening: skipping from record 1 reaches
  // record 2.
  ws.skip(1);
  EXPECT_FALSE(ws.eof());
  EXPECT_EQ(ws.field("CODE").str(), "B   ");
  ws.select(2);
  ws.append();
  ws.unlock();
  ws.select(1);
  ws.go(3);
  EXPECT_FALSE(ws.eof());
  ws.goBottom();
  EXPECT_EQ(ws.recno(), 3u);
}

TEST(IndexMaintenance, ChangedKeysAndAppendsReachEveryOpenIndex) {
  TableEnv env;
  std::vector<test::RowSpec> rows;
  // 37 and 300 share no factor, so the codes 1000 + (i*37)%300 are the 300 distinct values 1000 to
  // 1299. For example, i = 1 gives 1037.
  for (int i = 0; i < 300; ++i) rows.push_back({{std::to_string(1000 + (i * 37) % 300), "1"}});
  test::writeDbf(env.at("T.dbf"), kFields, rows);
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  ws.createIndex(env.at("BYCODE"), "CODE");
  ws.createIndex(env.at("BYPRICE"), "PRICE");
  ws.addIndex(env.at("BYCODE"));
  ws.addIndex(env.at("BYPRICE"));
  expectIndexMatches(ws, env.at("BYCODE.ntx"));
  ws.setOrder(2);
  // Rewrite keys while walking in the order of another index.
  int visited = 0;
  for (ws.goTop(); !ws.eof(); ws.skip(1)) {
    ++visited;
    ASSERT_TRUE(ws.recordLock());
    std::string code = ws.field("CODE").str();
    // code[3] is a digit character. '0', '3', '6' and '9' are 48, 51, 54 and 57, all divisible by
    // 3, so "1030" becomes "0030". The walk follows the PRICE order, so the rewritten key is not
    // the one being walked.
    if (code[3] % 3 == 0) ws.setField("CODE", Value("0" + code.substr(1)));
  }
  ws.unlock();
  EXPECT_EQ(visited, 300);
  ws.setOrder(1);
  for (ws.goTop(); !ws.eof(); ws.skip(1)) {
    ASSERT_TRUE(ws.recordLock());
    ws.setField("PRICE", Value(static_cast<double>(ws.recno() % 7)));
  }
  for (int i = 0; i < 120; ++i) {
    ASSERT_TRUE(ws.append());
    // Only odd appends get a code, so 60 of the 120 new records keep a blank CODE. Together with
    // the 300 records, the price index must hold 420 entries.
    if (i % 2) ws.setField("CODE", Value("A" + std::to_string(i)));
  }
  ws.unlock();
  ASSERT_TRUE(env.errors.seen.empty()) << env.errors.last();
  expectIndexMatches(ws, env.at("BYCODE.ntx"));
  std::vector<std::string> faults;
  auto prices = entriesOf(env.at("BYPRICE.ntx"), &faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(prices.size(), 420u);
}

TEST(CreateIndex, ReplacesAFileOfTheSameNameInAnyCase) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"B", "1"}, {"A", "2"}});
  // A lower-case b.ntx of zeros already exists. Creating "B" must overwrite that file rather than
  // add a B.ntx beside it.
  test::writeFile(env.at("b.ntx"), std::string(2048, '\0'));
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  ws.createIndex(env.at("B"), "CODE");
  EXPECT_FALSE(realFileSystem().exists(env.at("B.ntx")));
  ws.addIndex(env.at("B"));
  ASSERT_TRUE(env.errors.seen.empty()) << env.errors.last();
  expectIndexMatches(ws, env.at("b.ntx"));
  ws.createIndex(env.at("N"), "PRICE * 2");
  ws.createIndex(env.at("S"), "TRIM(CODE) + 'x'");
  ASSERT_TRUE(env.errors.seen.empty()) << env.errors.last();
  // An unknown name in the key expression is reported, and no index file is left behind.
  ws.createIndex(env.at("BAD"), "NOFIELD");
  EXPECT_EQ(env.errors.last(), "Unknown name \"NOFIELD\" in expression \"NOFIELD\"");
  EXPECT_FALSE(realFileSystem().exists(env.at("BAD.ntx")));
  auto n = NtxIndex::open(realFileSystem().open(env.at("N.ntx"), OpenAccess::Read));
  EXPECT_EQ(n->keySize(), 10);
  EXPECT_EQ(n->expression(), "PRICE * 2");
  auto s = NtxIndex::open(realFileSystem().open(env.at("S.ntx"), OpenAccess::Read));
  // Both codes are one letter, so TRIM(CODE) + 'x' gives two-character keys.
  EXPECT_EQ(s->keySize(), 2);
}

}  // namespace
}  // namespace pos
