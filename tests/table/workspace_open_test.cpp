// Opening tables by name in any letter case, the errors of a failed open,
// open modes between work areas, and selecting areas.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/table/lock_layout.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::FieldSpec;
using test::TableEnv;

// Both fields are character fields, and str() returns them padded to width: "SUSU" in M_NAMA reads
// back as "SUSU      ".
const std::vector<FieldSpec> kItem = {{"M_URT", 'C', 5}, {"M_NAMA", 'C', 10}};

TEST(WorkspaceOpen, FindsFilesWithoutRegardToCaseAndTakesAliasFromTheGivenName) {
  TableEnv env;
  test::writeDbf(env.at("mastpos.dbf"), kItem, {{"00001", "SUSU"}});
  test::writeDbf(env.at("Group.DBF"), kItem, {{"00002", "SABUN"}});
  struct Case {
    std::string name, alias, first;
  } cases[] = {
      {"MASTPOS", "MASTPOS", "SUSU      "},
      {"mastpos.DBF", "MASTPOS", "SUSU      "},
      {"Group", "GROUP", "SABUN     "},
      {"GROUP.dbf", "GROUP", "SABUN     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder and the name are joined with a backslash, so the open must accept that separator
    // as well as '/'.
    std::string backslashed = env.dir.path() + "\\" + c.name;
    env.ws->use(backslashed);
    ASSERT_TRUE(env.ws->used()) << env.errors.last();
    EXPECT_EQ(env.ws->alias(), c.alias);
    EXPECT_EQ(env.ws->recno(), 1u);
    EXPECT_EQ(env.ws->field("M_NAMA").str(), c.first);
    // Field names are also matched without regard to case.
    EXPECT_EQ(env.ws->field("m_nama").str(), c.first);
  }
  EXPECT_TRUE(env.errors.seen.empty());
}

TEST(WorkspaceOpen, FailuresGoToTheErrorHandlerAndLeaveTheAreaEmpty) {
  TableEnv env;
  test::writeDbf(env.at("GOOD.dbf"), kItem, {});
  test::DbfOptions marked;
  marked.version = 0x1A;
  test::writeDbf(env.at("MARKED.dbf"), kItem, {}, marked);
  // Four bytes are shorter than the 32-byte header, which gives the "shorter than 32 bytes"
  // message.
  test::writeFile(env.at("BAD.dbf"), std::string("\x03\x7c\x01\x01", 4));
  struct Case {
    std::string name, message;
  } cases[] = {
      {"MISSING", "File not found: " + env.at("MISSING") + ".dbf"},
      {"MARKED",
       "Table is marked (first byte 0x1A), open it through NET_USE: " + env.at("MARKED") + ".dbf"},
      {"BAD", "Damaged table header: " + env.at("BAD") + ".dbf: shorter than 32 bytes"},
  };
  for (const auto& c : cases) {
    // GOOD is opened first each time, which shows that a failed open also closes what the area
    // held.
    env.ws->use(env.at("GOOD"));
    ASSERT_TRUE(env.ws->used());
    env.ws->use(env.at(c.name));
    EXPECT_FALSE(env.ws->used()) << c.name;
    EXPECT_FALSE(env.ws->netErr()) << c.name;
    EXPECT_EQ(env.errors.last(), c.message);
    EXPECT_TRUE(env.errors.seen.back().canRetry);
  }
  // Retry runs the open again: a table that appears meanwhile opens.
  struct RetryOnce : ErrorHandler {
    std::string path;
    ErrorChoice decide(const RtError&) override {
      test::writeDbf(path, kItem, {{"1", "X"}});
      return ErrorChoice::Retry;
    }
  } retry;
  retry.path = env.at("LATE.dbf");
  Workspace ws(realFileSystem(), env.settings, retry, env.clock);
  ws.use(env.at("LATE"));
  EXPECT_TRUE(ws.used());
}

TEST(WorkspaceOpen, ModesAreEnforcedBetweenWorkAreas) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, {{"1", "A"}});
  auto& ws = *env.ws;
  struct Case {
    OpenMode first, second;
    bool opens;
  } cases[] = {{OpenMode::Shared, OpenMode::Shared, true},
               {OpenMode::Shared, OpenMode::Exclusive, false},
               {OpenMode::Exclusive, OpenMode::Shared, false},
               {OpenMode::Exclusive, OpenMode::Exclusive, false}};
  for (const auto& c : cases) {
    ws.closeAll();
    ws.select(1);
    ws.use(env.at("T"), c.first);
    ASSERT_TRUE(ws.used());
    ws.select(2);
    ws.setNetErr(true);  // cleared by the open
    ws.use(env.at("T"), c.second);
    EXPECT_EQ(ws.used(), c.opens);
    EXPECT_EQ(ws.netErr(), !c.opens);
  }
  EXPECT_TRUE(env.errors.seen.empty());
  // The default mode applies when none is given.
  ws.closeAll();
  // The default is changed after the workspace exists, and the next open without a mode uses it.
  env.settings.defaultOpenMode = OpenMode::Exclusive;
  ws.select(1);
  ws.use(env.at("T"));
  ws.select(2);
  ws.use(env.at("T"), OpenMode::Shared);
  // Area 1 holds the table exclusively, so area 2's shared open is refused. Once area 1 closes,
  // the same open succeeds.
  EXPECT_TRUE(ws.netErr());
  ws.select(1);
  ws.close();
  ws.select(2);
  ws.use(env.at("T"), OpenMode::Shared);
  EXPECT_TRUE(ws.used());
}

// An index is found by its key, wherever the folder put it in the list: a
// look-up that counted positions sought by names for a barcode.
TEST(WorkspaceOpen, FindsTheOrderOfAnIndexByItsKey) {
  TableEnv env;
  test::writeDbf(env.at("ITEMS.dbf"), kItem, {{"00002", "SUSU"}, {"00001", "SABUN"}});
  env.ws->use(env.at("ITEMS"));
  env.ws->createIndex(env.at("BYNAME"), "M_NAMA");
  // The key is stored as given, with blanks and lower case, yet it is still matched to M_URT
  // below.
  env.ws->createIndex(env.at("BYCODE"), " m_urt ");
  env.ws->addIndex(env.at("BYNAME"));
  env.ws->addIndex(env.at("BYCODE"));
  // orderOnKey returns the 1-based position in addIndex order, or 0 when no index has that key.
  EXPECT_EQ(env.ws->orderOnKey("M_NAMA"), 1);
  EXPECT_EQ(env.ws->orderOnKey("M_URT"), 2) << "blanks and letter case aside";
  EXPECT_EQ(env.ws->orderOnKey("M_SKU"), 0);
  env.ws->setOrder(env.ws->orderOnKey("M_URT"));
  // In file order "00001" is record 2, whose name is SABUN padded to 10.
  ASSERT_TRUE(env.ws->seek(Value(std::string("00001"))));
  EXPECT_EQ(env.ws->field("M_NAMA").str(), "SABUN     ");
}

TEST(WorkspaceSelect, ByNumberDigitsAliasAndLowestFree) {
  TableEnv env;
  test::writeDbf(env.at("MASTPOS.dbf"), kItem, {});
  test::writeDbf(env.at("petakod.dbf"), kItem, {});
  auto& ws = *env.ws;
  ws.select(1);
  ws.use(env.at("MASTPOS"));
  ws.select(3);
  ws.use(env.at("petakod"));
  // Areas 1 and 3 are taken, so select(0) moves to the lowest free one, 2.
  ws.select(0);
  EXPECT_EQ(ws.current(), 2);
  // A string of digits selects by number; any other string is taken as an alias, matched without
  // regard to case.
  ws.select("3");
  EXPECT_EQ(ws.current(), 3);
  ws.select("mastPOS");
  EXPECT_EQ(ws.current(), 1);
  ws.select("PETAKOD");
  EXPECT_EQ(ws.current(), 3);
  EXPECT_EQ(ws.areaOf("Petakod"), 3);
  EXPECT_EQ(ws.areaOf("GROUP"), 0);
  EXPECT_TRUE(env.errors.seen.empty());

  // The error does not allow Default, so the recording handler throws it. The current area stays
  // 3.
  EXPECT_THROW(ws.select("GROUP"), RtError);
  EXPECT_EQ(ws.current(), 3);
  ASSERT_EQ(env.errors.seen.size(), 1u);
  const RtError& e = env.errors.seen.back();
  EXPECT_EQ(e.description, "Alias does not exist");
  EXPECT_EQ(e.operation, "select");
  EXPECT_EQ(e.subject, "GROUP");
  EXPECT_TRUE(e.canRetry);
  EXPECT_FALSE(e.canDefault);

  ws.select(1);
  ws.skip(1);
  // PETAKOD is empty, so the reference reads a blank M_URT of five spaces.
  EXPECT_EQ(ws.field("petakod->M_URT").str(), "     ");
  // An unknown alias in a field reference reaches the handler. The call returns, so this error
  // must allow Default, unlike select's.
  ws.field("nope->M_URT");
  EXPECT_EQ(env.errors.last(), "Alias does not exist");
}

// The third argument opens the table read-only. Locks and appends return false, a field write is
// reported, and the file bytes stay as they were.
TEST(WorkspaceOpen, ReadOnlyTablesTakeNoWrites) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, {{"1", "A"}});
  std::string before = test::readFile(env.at("T.dbf"));
  auto& ws = *env.ws;
  ws.use(env.at("T"), OpenMode::Shared, true);
  ASSERT_TRUE(ws.used());
  EXPECT_FALSE(ws.recordLock());
  ws.setField("M_NAMA", Value("B"));
  EXPECT_EQ(env.errors.last(), "Table is read-only: T");
  EXPECT_FALSE(ws.append());
  ws.closeAll();
  EXPECT_EQ(test::readFile(env.at("T.dbf")), before);
}

TEST(LockLayout, OffsetsAreTheSuites) {
  // From these cases recordOffset(n) is 1,000,000,000 + n, so record 70000 lands at 1,000,070,000.
  // The file lock's range starts at record 1 and runs a billion bytes.
  EXPECT_EQ(locks::recordOffset(1), 1'000'000'001u);
  EXPECT_EQ(locks::recordOffset(70000), 1'000'070'000u);
  EXPECT_EQ(locks::kRecordLength, 1u);
  EXPECT_EQ(locks::kFileOffset, 1'000'000'001u);
  EXPECT_EQ(locks::kFileLength, 1'000'000'000u);
  EXPECT_EQ(locks::kAppendOffset, 1'000'000'000u);
  EXPECT_EQ(locks::kAppendLength, 1u);
  EXPECT_EQ(locks::kIndexOffset, 1'000'000'000u);
  EXPECT_EQ(locks::kOpenModeOffset, 3'000'000'000u);
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// A plain open refuses a table whose first byte is 0x1A, as the failure test shows. A read-only
// open reads it and leaves that byte unchanged.
TEST(WorkspaceOpen, ReadOnlyOpensReadAMarkedTableAndLeaveTheMark) {
  TableEnv env;
  test::DbfOptions marked;
  marked.version = 0x1A;
  test::writeDbf(env.at("MARKED.dbf"), kItem, {{"1", "SUSU"}}, marked);
  env.ws->use(env.at("MARKED"), OpenMode::Shared, true);
  ASSERT_TRUE(env.ws->used());
  EXPECT_EQ(env.ws->field("M_NAMA").str().substr(0, 4), "SUSU");
  env.ws->close();
  auto f = realFileSystem().open(env.at("MARKED.dbf"), OpenAccess::Read);
  unsigned char b = 0;
  f->readAt(0, &b, 1);
  EXPECT_EQ(b, 0x1A);
  EXPECT_TRUE(env.errors.seen.empty());
}

}  // namespace
}  // namespace pos
