// Moving through a table in record and index order, seeks and filters.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/table/work_area.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::TableEnv;

// Five records: record 4 is deleted, record 3 has a blank date, and records 1 and 3 share CODE
// B002, which exercises the tie-break.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeDbf(env.at("ITEM.dbf"),
                   {{"CODE", 'C', 4}, {"QTY", 'N', 5, 1}, {"DAY", 'D', 8}, {"OK", 'L', 1}},
                   {{"B002", "2.5", "20240105", "T"},
                    {"A001", "-1.0", "20231231", "F"},
                    {"B002", "10.0", "        ", "T"},
                    {{"C003", "0.0", "20240101", "F"}, true},
                    {"A010", "3.0", "20240301", "T"}});
    ws.use(env.at("ITEM"));
    ASSERT_TRUE(ws.used());
  }
  std::vector<uint32_t> forward() {
    std::vector<uint32_t> out;
    for (ws.goTop(); !ws.eof(); ws.skip(1)) out.push_back(ws.recno());
    return out;
  }
  std::vector<uint32_t> backward() {
    std::vector<uint32_t> out;
    // The loop also stops on eof, which is what goBottom gives when no record is visible.
    for (ws.goBottom(); !ws.bof() && !ws.eof(); ws.skip(-1)) out.push_back(ws.recno());
    return out;
  }
  // The phantom is record recCount + 1, here 6, with blank fields: spaces, 0, an empty date and
  // false.
  void expectPhantom() {
    EXPECT_TRUE(ws.eof());
    EXPECT_EQ(ws.recno(), 6u);
    EXPECT_EQ(ws.field("CODE").str(), "    ");
    EXPECT_EQ(ws.field("QTY").num(), 0);
    EXPECT_TRUE(ws.field("DAY").date().empty());
    EXPECT_FALSE(ws.field("OK").logical());
  }
  // env must be declared before ws, because members are initialised in declaration order and ws
  // dereferences env.ws.
  TableEnv env;
  Workspace& ws = *env.ws;
};

TEST_F(Navigation, RecordOrderWithEndsAndDeletedRecords) {
  // Deleted record 4 is still visited.
  EXPECT_EQ(forward(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(backward(), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
  ws.goBottom();
  ws.skip(1);
  expectPhantom();
  EXPECT_FALSE(ws.bof());
  // A skip past the phantom stays on it.
  ws.skip(1);
  expectPhantom();
  ws.skip(-1);
  EXPECT_EQ(ws.recno(), 5u);
  EXPECT_FALSE(ws.eof());
  ws.goTop();
  EXPECT_FALSE(ws.bof());
  // Stepping back from the top sets bof but stays on record 1.
  ws.skip(-1);
  EXPECT_TRUE(ws.bof());
  EXPECT_EQ(ws.recno(), 1u);
  EXPECT_EQ(ws.field("CODE").str(), "B002");
  ws.skip(3);
  EXPECT_EQ(ws.recno(), 4u);
  EXPECT_TRUE(ws.deleted());
  EXPECT_EQ(ws.field("CODE").str(), "C003");
  // An overlong step back stops at record 1 with bof set.
  ws.skip(-10);
  EXPECT_TRUE(ws.bof());
  EXPECT_EQ(ws.recno(), 1u);
  // Both 0 and any number above 5 land on the phantom.
  for (uint32_t bad : {0u, 6u, 99u}) {
    ws.go(bad);
    expectPhantom();
  }
  ws.go(2);
  EXPECT_EQ(ws.field("QTY").num(), -1.0);
  EXPECT_EQ(ws.field("DAY").date(), Date::fromYmd(2023, 12, 31));
  EXPECT_EQ(ws.recCount(), 5u);
}

TEST_F(Navigation, IndexOrderIsKeyThenRecordNumber) {
  ws.createIndex(env.at("ITEMC"), "CODE");
  ws.createIndex(env.at("ITEMQ"), "QTY");
  ws.createIndex(env.at("ITEMD"), "DAY");
  // Index names resolve in any case, with or without .ntx.
  ws.addIndex(env.at("itemc"));
  ws.addIndex(env.at("ITEMQ.NTX"));
  ws.addIndex(env.at("ItemD"));
  ASSERT_TRUE(env.errors.seen.empty()) << env.errors.last();
  // The first index added becomes the controlling order 1.
  EXPECT_EQ(ws.order(), 1);
  // Code order is A001 (2), A010 (5), B002 (1), B002 (3), C003 (4); equal keys follow record
  // number.
  EXPECT_EQ(forward(), (std::vector<uint32_t>{2, 5, 1, 3, 4}));
  EXPECT_EQ(backward(), (std::vector<uint32_t>{4, 3, 1, 5, 2}));
  ws.goTop();
  ws.skip(-1);
  EXPECT_TRUE(ws.bof());
  EXPECT_EQ(ws.recno(), 2u);
  ws.goBottom();
  ws.skip(1);
  expectPhantom();
  // From the phantom, two steps back pass record 4 and stop on record 3.
  ws.skip(-2);
  EXPECT_EQ(ws.recno(), 3u);

  ws.setOrder(2);
  // Quantity order is -1.0 (2), 0.0 (4), 2.5 (1), 3.0 (5), 10.0 (3).
  EXPECT_EQ(forward(), (std::vector<uint32_t>{2, 4, 1, 5, 3}));
  ws.setOrder(3);
  // A blank date sorts first: record 3, then 2023-12-31 (2), 2024-01-01 (4), 2024-01-05 (1),
  // 2024-03-01 (5).
  EXPECT_EQ(forward(), (std::vector<uint32_t>{3, 2, 4, 1, 5}));
  ws.setOrder(0);
  EXPECT_EQ(forward(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(Navigation, SeekFindsTheFirstKeyBeginningWithTheValue) {
  ws.createIndex(env.at("ITEMC"), "CODE");
  ws.createIndex(env.at("ITEMQ"), "QTY");
  ws.createIndex(env.at("ITEMD"), "DAY");
  ws.addIndex(env.at("ITEMC"));
  ws.addIndex(env.at("ITEMQ"));
  ws.addIndex(env.at("ITEMD"));
  struct Case {
    int order;
    Value key;
    uint32_t recno;  // 6: not found
  } cases[] = {
      {1, Value("B"), 1},     {1, Value("B002"), 1},
      {1, Value("B0029"), 1}, {1, Value("A0"), 2},
      {1, Value(""), 2},      {1, Value("A01"), 5},
      {1, Value("Z"), 6},     {1, Value("b002"), 6},
      {2, Value(2.5), 1},     {2, Value(-1), 2},
      {2, Value(7), 6},       {3, Value(Date::fromYmd(2024, 1, 1)), 4},
      {3, Value(Date{}), 3},  {3, Value(Date::fromYmd(2020, 1, 1)), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toLiteral(c.key));
    ws.setOrder(c.order);
    // Starting each case on record 3 keeps one case's position from carrying into the next.
    ws.go(3);
    bool found = ws.seek(c.key);
    EXPECT_EQ(found, c.recno != 6);
    EXPECT_EQ(ws.found(), found);
    EXPECT_EQ(ws.eof(), !found);
    EXPECT_EQ(ws.recno(), c.recno);
    // Any skip clears found, even a skip of zero.
    ws.skip(0);
    EXPECT_FALSE(ws.found());
  }
  ws.setOrder(1);
  ws.seek(Value("B002"));
  // A step from the first B002 reaches the second one, record 3.
  ws.skip(1);
  EXPECT_EQ(ws.recno(), 3u);
  ws.setOrder(0);
  EXPECT_FALSE(ws.seek(Value("A")));
  EXPECT_EQ(env.errors.last(), "No controlling index in ITEM");
}

TEST_F(Navigation, ChangingTheControllingKeyMovesTheRecord) {
  ws.createIndex(env.at("ITEMC"), "CODE");
  ws.addIndex(env.at("ITEMC"));
  ws.seek(Value("A010"));
  ASSERT_TRUE(ws.recordLock());
  ws.setField("CODE", Value("C999"));
  // After the change, record 5 sorts last as C999, so the next step reaches eof and stepping back
  // gives 5, then 4.
  ws.skip(1);
  EXPECT_TRUE(ws.eof());
  ws.skip(-1);
  EXPECT_EQ(ws.recno(), 5u);
  ws.skip(-1);
  EXPECT_EQ(ws.recno(), 4u);
}

// A record reached by its number without being read, and a record left
// unread by a step in one order, both go on in another order from their
// own keys.
TEST_F(Navigation, StepsGoOnFromTheRecordsKeyInTheOrderOfTheMoment) {
  ws.createIndex(env.at("ITEMC"), "CODE");
  ws.createIndex(env.at("ITEMQ"), "QTY");
  ws.addIndex(env.at("ITEMC"));
  ws.addIndex(env.at("ITEMQ"));
  // goUnread positions the work area on a record without reading it.
  WorkArea& area = *ws.area(ws.current());
  area.goUnread(3);
  EXPECT_EQ(ws.recno(), 3u);
  EXPECT_EQ(ws.field("QTY").num(), 10);
  ws.skip(1);  // code order, on from record 3's own key: B002 3, then C003 4
  EXPECT_EQ(ws.recno(), 4u);
  // Quantity order: 2, 4, 1, 5, 3. Record 5 (A010) left unread by a step
  // in code order: a step in quantity order goes on from its quantity.
  ws.goTop();
  ws.skip(1);
  ws.setOrder(2);
  ws.skip(1);
  // Record 5's quantity 3.0 is followed by 10.0, which is record 3.
  EXPECT_EQ(ws.recno(), 3u);
  area.goUnread(5);
  ws.skip(-1);
  // Before 3.0 comes 2.5, which is record 1.
  EXPECT_EQ(ws.recno(), 1u);
  // A number past the count gives the phantom even without a read.
  area.goUnread(9);
  expectPhantom();
}

TEST_F(Navigation, FiltersHideRecordsInBothOrders) {
  ws.createIndex(env.at("ITEMC"), "CODE");
  ws.addIndex(env.at("ITEMC"));
  ws.setFilter("QTY > 2");
  EXPECT_EQ(ws.filter(), "QTY > 2");
  // Only records 1 (2.5), 3 (10.0) and 5 (3.0) pass QTY > 2; in code order they come as 5, 1, 3.
  EXPECT_EQ(forward(), (std::vector<uint32_t>{5, 1, 3}));
  EXPECT_EQ(backward(), (std::vector<uint32_t>{3, 1, 5}));
  ws.goTop();
  ws.skip(-1);
  EXPECT_TRUE(ws.bof());
  // bof stays on the first visible record, not on record 2.
  EXPECT_EQ(ws.recno(), 5u);
  EXPECT_TRUE(ws.seek(Value("B")));
  EXPECT_EQ(ws.recno(), 1u);
  // Record 2 matches the key but is hidden, so the seek fails.
  EXPECT_FALSE(ws.seek(Value("A001")));
  ws.setOrder(0);
  EXPECT_EQ(forward(), (std::vector<uint32_t>{1, 3, 5}));
  // When no record passes, goTop sets both eof and bof.
  ws.setFilter("QTY > 100 .AND. OK");
  ws.goTop();
  EXPECT_TRUE(ws.eof());
  EXPECT_TRUE(ws.bof());
  ws.setFilter("");
  EXPECT_EQ(forward().size(), 5u);
  // A non-logical expression is rejected and leaves no filter set.
  ws.setFilter("QTY + 1");
  EXPECT_EQ(env.errors.last(), "Filter is not a condition: QTY + 1");
  EXPECT_EQ(ws.filter(), "");
}

TEST_F(Navigation, IndexFilesAreFoundInAnyCaseAndMissingOnesReported) {
  ws.createIndex(env.at("MixedCase"), "CODE");
  ws.addIndex(env.at("MIXEDCASE"));
  EXPECT_EQ(ws.order(), 1);
  ws.addIndex(env.at("NOPE"));
  // The missing file is reported with .ntx appended.
  EXPECT_EQ(env.errors.last(), "File not found: " + env.at("NOPE") + ".ntx");
  // Clearing the indexes falls back to record order 0.
  ws.clearIndexes();
  EXPECT_EQ(ws.order(), 0);
  EXPECT_EQ(forward(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace pos
