// Two processes rebuilding the same index at once, while a third keeps
// seeking in it through a handle it opened before: one sound index at the
// end, and the reader always sees a whole index, old or new.
#include <gtest/gtest.h>

#include <set>

#include "dbf_fixture.h"
#include "support/forked_child.h"
#include "platform/table/ntx/ntx_index.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::ForkedChild;
using test::TableEnv;

constexpr int kRecords = 5000;
constexpr int kRebuilds = 15;

TEST(ConcurrentRebuild, TwoBuildersEndWithOneSoundIndexAndReadersSeeWholeOnes) {
  TableEnv env;
  std::vector<test::RowSpec> rows;
  for (int i = 0; i < kRecords; ++i) rows.push_back({std::to_string(100000 + (i * 37) % kRecords)});
  test::writeDbf(env.at("PETAKOD.dbf"), {{"BARCODE", 'C', 13}}, rows);
  env.ws->use(env.at("PETAKOD"));
  env.ws->createIndex(env.at("B"), "BARCODE");
  env.ws->addIndex(env.at("B"));

  auto builder = [&](const ForkedChild::Channel& ch) -> int {
    test::OtherWorkstation other;
    Workspace& ws = other.ws;
    ws.use(env.at("PETAKOD"));
    ch.ready();
    ch.waitGo();
    for (int i = 0; i < kRebuilds; ++i) ws.createIndex(env.at("b"), "BARCODE");
    return 0;
  };
  ForkedChild a(builder), b(builder);
  ASSERT_TRUE(a.awaitReady());
  ASSERT_TRUE(b.awaitReady());
  a.go();
  b.go();
  // The reader opened B before the builders began; every seek must find its
  // key in a whole index, whichever build it meets.
  int seeks = 0;
  while (!a.finished() || !b.finished()) {
    const std::string key = std::to_string(100000 + seeks % kRecords);
    ASSERT_TRUE(env.ws->seek(Value(key))) << key;
    ASSERT_EQ(env.ws->field("BARCODE").str().substr(0, 6), key);
    ++seeks;
  }
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  EXPECT_GT(seeks, 0);

  // Every rebuild replaced the file in place and moved the counter on.
  EXPECT_EQ(NtxIndex::open(realFileSystem().open(env.at("B.ntx"), OpenAccess::Read))
                ->header()
                .counter,
            1 + 2 * kRebuilds);
  std::printf("seeks while rebuilding: %d\n", seeks);
  auto f = realFileSystem().open(env.at("B.ntx"), OpenAccess::Read);
  std::vector<NtxEntry> entries;
  auto faults = checkNtxStructure(*f, &entries);
  ASSERT_TRUE(faults.empty()) << faults.front();
  std::set<uint32_t> recnos;
  for (const auto& e : entries) recnos.insert(e.recno);
  EXPECT_EQ(entries.size(), size_t(kRecords));
  EXPECT_EQ(recnos.size(), size_t(kRecords));
  EXPECT_FALSE(std::filesystem::exists(env.at("b.ntx")));  // "b" found B.ntx, added nothing
  EXPECT_TRUE(env.errors.seen.empty()) << env.errors.last();
}

}  // namespace
}  // namespace pos
