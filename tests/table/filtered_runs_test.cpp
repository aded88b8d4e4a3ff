// Runs of records a filter hides: decided on blocks of records read at once,
// never on a copy older than its time, a program's own writes, or a record
// shown without a read of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/table/recent_records.h"
#include "platform/table/workspace.h"
#include "dbf_fixture.h"
#include "table_test_support.h"

namespace pos {
namespace {

constexpr uint32_t kRows = 2000;

// CODE in an order unlike the records'; NAME widens a record so that the
// table takes two blocks.
std::string codeOf(uint32_t i) { return std::to_string(100000 + (i * 7919) % 10007); }

class FilteredRuns : public ::testing::Test, protected test::CountedTables {
 protected:
  void SetUp() override {
    std::vector<test::RowSpec> rows;
    for (uint32_t i = 1; i <= kRows; ++i)
      rows.push_back({{codeOf(i), "ITEM " + std::to_string(i), i % 50 == 0 ? "1" : "0"}});
    test::writeDbf(dir / "T.dbf", {{"CODE", 'C', 6}, {"NAME", 'C', 40}, {"PASS", 'C', 1}}, rows);
    ws.use(dir / "T");
    ws.createIndex(dir / "TCODE", "CODE");
    ws.addIndex(dir / "TCODE");
    ws.setFilter("PASS = \"1\"");
  }
  std::vector<uint32_t> walk(bool forward) {
    std::vector<uint32_t> seen;
    for (forward ? ws.goTop() : ws.goBottom(); !ws.eof() && !ws.bof(); ws.skip(forward ? 1 : -1))
      seen.push_back(ws.recno());
    return seen;
  }
  size_t tableReads() const {
    return size_t(std::count_if(fs.calls.begin(), fs.calls.end(), [](const testing::FsCall& c) {
      return c.op == "read" && c.path.size() >= 5 && c.path.substr(c.path.size() - 5) == "T.dbf";
    }));
  }
};

TEST_F(FilteredRuns, HiddenRecordsAreReadABlockAtATime) {
  std::vector<uint32_t> byCode, byRecno;
  for (uint32_t i = 50; i <= kRows; i += 50) byRecno.push_back(i);
  byCode = byRecno;
  std::sort(byCode.begin(), byCode.end(),
            [](uint32_t a, uint32_t b) { return codeOf(a) < codeOf(b); });
  const size_t blocks = 2;  // 2000 records of 48 bytes in 64 KB reads
  struct Case {
    int order;
    bool forward;
  };
  for (Case c : {Case{1, true}, Case{1, false}, Case{0, true}, Case{0, false}}) {
    ws.setOrder(c.order);
    clock.advance(RecentRecords::kMaxAgeUs + 1);  // each walk reads its own copy
    fs.calls.clear();
    std::vector<uint32_t> want = c.order ? byCode : byRecno;
    if (!c.forward) std::reverse(want.begin(), want.end());
    EXPECT_EQ(walk(c.forward), want) << c.order << c.forward;
    // Each record shown read on its own, the first hidden ones too, then
    // the blocks; a few reads of the count at the ends. One read a hidden
    // record would be about 1,960.
    EXPECT_LE(tableReads(), want.size() + RecentRecords::kHiddenFirst + blocks + 4)
        << c.order << c.forward;
  }
}

TEST_F(FilteredRuns, TheCopyNeverHidesAChangeItShouldNot) {
  ws.setOrder(0);
  ws.goTop();
  ASSERT_EQ(ws.recno(), 50u);
  ws.skip(1);
  ASSERT_EQ(ws.recno(), 100u);  // the copy is read by now
  // Another program makes 120 pass and 150 fail.
  test::OtherWorkstation other;
  other.ws.use(dir / "T");
  for (auto [recno, pass] : {std::pair{120u, "1"}, std::pair{150u, "0"}}) {
    other.ws.go(recno);
    ASSERT_TRUE(other.ws.recordLock());
    other.ws.setField("PASS", Value(pass));
    other.ws.unlock();
  }
  other.ws.close();
  // 150 passes on the copy but is read again before it is shown; 120 is
  // hidden on a copy younger than its time.
  ws.skip(1);
  EXPECT_EQ(ws.recno(), 200u);
  // Once the copy is older than that, the change is seen.
  clock.advance(RecentRecords::kMaxAgeUs + 1);
  ws.goTop();
  ws.skip(1);
  EXPECT_EQ(ws.recno(), 100u);
  ws.skip(1);
  EXPECT_EQ(ws.recno(), 120u);
  // The program's own change is seen at once, the copy as young as it is.
  ws.setFilter("");
  ws.go(130);
  ASSERT_TRUE(ws.recordLock());
  ws.setField("PASS", Value("1"));
  ws.unlock();
  ws.setFilter("PASS = \"1\"");
  ws.go(120);
  ws.skip(1);
  EXPECT_EQ(ws.recno(), 130u);
}

// A table cut short: the block that holds the cut cannot be read whole, so
// the records before the cut are read on their own and the cut record is
// reported as it always was.
TEST_F(FilteredRuns, ABlockCutShortFallsBackToSingleReads) {
  ws.setOrder(0);
  const std::string path = dir / "T.dbf";
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
  ws.goTop();
  EXPECT_EQ(ws.recno(), 50u);
  while (!ws.eof() && ws.recno() < 1950) ws.skip(1);
  EXPECT_EQ(ws.recno(), 1950u);
  EXPECT_TRUE(errors.seen.empty()) << errors.last();
  ws.skip(1);
  ASSERT_FALSE(errors.seen.empty());
  EXPECT_NE(errors.last().find("cut short"), std::string::npos) << errors.last();
}

}  // namespace
}  // namespace pos
