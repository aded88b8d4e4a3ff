// A writer killed at random moments leaves every record whole (old or new)
// and every index it was updating structurally sound.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>

#include "dbf_fixture.h"
#include "support/forked_child.h"
#include "platform/table/ntx/ntx_index.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::ForkedChild;
using test::TableEnv;

constexpr uint32_t kRecords = 40;
constexpr int kRuns = 24;

// Zero stands for a record never written: the blank rows the test starts with and appends left
// unfilled read back with empty CODE and TAG.
std::string codeOf(long v) { return v == 0 ? std::string() : std::to_string(v); }
// The tag is derived from the same v as CODE and VAL, e.g. v = 100003 gives "T100003-700021", so a
// record holding fields from two different writes cannot pass the check.
std::string tagOf(long v) {
  return v == 0 ? std::string() : "T" + std::to_string(v) + "-" + std::to_string(v * 7);
}

// Rewrites every record again and again, with an append now and then; each
// record's three fields always come from one value v = round * 100000 + recno.
int writer(const std::string& dir, const ForkedChild::Channel& ch, int run) {
  test::OtherWorkstation other;
  Workspace& ws = other.ws;
  ws.use(dir + "/CRASH");
  ws.addIndex(dir + "/CRCODE");
  ws.addIndex(dir + "/CRVAL");
  auto put = [&](long v) {
    ws.setField("CODE", Value(codeOf(v)));
    ws.setField("VAL", Value(static_cast<double>(v)));
    ws.setField("TAG", Value(tagOf(v)));
  };
  // Rounds start at run * 1000 + 1, so each run writes values no earlier run wrote; for run 2,
  // record 5 first gets v = 2001 * 100000 + 5 = 200100005, and v % 100000 still gives the record
  // number.
  for (long round = run * 1000 + 1;; ++round) {
    uint32_t n = ws.recCount();
    for (uint32_t r = 1; r <= n; ++r) {
      // Switches between order 1 and order 0 from one record to the next, so go() and the index
      // updates run under both settings.
      ws.setOrder(r % 2);
      ws.go(r);
      if (!ws.recordLock()) return 3;
      put(round * 100000 + r);
      ws.unlock();
      // One signal per record written and unlocked; the parent waits for a chosen number of these
      // before killing, so the kill lands somewhere inside the writes that follow.
      ch.ready();
      // Every 16th record appends a record; only every 32nd fills it, from its own recno, so
      // appended records are either blank or follow the v % 100000 == recno rule.
      if (r % 16 == 0) {
        if (!ws.append()) return 4;
        if (r % 32 == 0) put(round * 100000 + ws.recno());
        ws.unlock();
      }
    }
    ws.commit();
  }
}

TEST(Crash, KilledWriterLeavesWholeRecordsAndSoundIndexes) {
  TableEnv env;
  std::vector<test::RowSpec> rows(kRecords, test::RowSpec{});
  test::writeDbf(env.at("CRASH.dbf"), {{"CODE", 'C', 10}, {"VAL", 'N', 12}, {"TAG", 'C', 30}},
                 rows);
  auto& ws = *env.ws;
  ws.use(env.at("CRASH"));
  ws.createIndex(env.at("CRCODE"), "CODE");
  ws.createIndex(env.at("CRVAL"), "VAL");
  // Closed so that the forked writer opens the table and both indexes afresh, and the later reopen
  // after each kill starts from the files alone.
  ws.close();

  std::mt19937 rng(20240305);
  uint32_t lastCount = kRecords;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int progress = std::uniform_int_distribution<int>(1, 400)(rng);
    {
      ForkedChild child(
          [&](const ForkedChild::Channel& ch) { return writer(env.dir.path(), ch, run); });
      // False means the writer returned before reaching the chosen progress; wait() then shows its
      // code, 3 for a refused lock or 4 for a failed append.
      ASSERT_TRUE(child.awaitReady(progress)) << "writer stopped: " << child.wait();
      child.kill();
      ASSERT_EQ(child.wait(), 128 + SIGKILL);
    }
    ws.use(env.at("CRASH"));
    ASSERT_TRUE(ws.used()) << env.errors.last();
    uint32_t n = ws.recCount();
    // Appends that reached the file before a kill must never be lost by a later run.
    EXPECT_GE(n, lastCount);
    lastCount = n;
    for (uint32_t r = 1; r <= n; ++r) {
      ws.go(r);
      long v = static_cast<long>(ws.field("VAL").num());
      // VAL must be 0 or end in the record's own number; CODE and TAG are then rebuilt from that v
      // and padded to their widths of 10 and 30, so any field left from another write fails.
      ASSERT_TRUE(v == 0 || v % 100000 == static_cast<long>(r)) << "record " << r << " VAL " << v;
      std::string code = codeOf(v), tag = tagOf(v);
      code.resize(10, ' ');
      tag.resize(30, ' ');
      ASSERT_EQ(ws.field("CODE").str(), code) << "record " << r;
      ASSERT_EQ(ws.field("TAG").str(), tag) << "record " << r;
    }
    ws.close();
    for (const char* idx : {"CRCODE.ntx", "CRVAL.ntx"}) {
      auto f = realFileSystem().open(env.at(idx), OpenAccess::Read);
      auto faults = checkNtxStructure(*f, nullptr);
      ASSERT_TRUE(faults.empty()) << idx << ": " << faults.front();
    }
  }
  EXPECT_TRUE(env.errors.seen.empty()) << env.errors.last();
  // The count must have grown past the first 40 records, so at least one append survived a kill.
  EXPECT_GT(lastCount, kRecords);
}

}  // namespace
}  // namespace pos
