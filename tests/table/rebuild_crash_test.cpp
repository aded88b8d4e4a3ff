// An index rebuild killed part way: the checker either finds the index sound
// (killed before or after the rewrite) or reports faults; never a crash or a
// hang. The next rebuild mends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <random>

#include "dbf_fixture.h"
#include "support/forked_child.h"
#include "platform/table/ntx/ntx_index.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::ForkedChild;
using test::TableEnv;

constexpr int kRecords = 30000;
constexpr int kRuns = 60;

// What dbftool check says about the index: structural faults, or missing entries.
std::vector<std::string> faultsOf(const std::string& ntx) {
  auto f = realFileSystem().open(ntx, OpenAccess::Read);
  std::vector<NtxEntry> entries;
  auto faults = checkNtxStructure(*f, &entries);
  if (faults.empty() && entries.size() != size_t(kRecords))
    faults.push_back(std::to_string(entries.size()) + " entries for " +
                     std::to_string(kRecords) + " records");
  return faults;
}

TEST(RebuildCrash, KilledRebuildIsReportedOrSoundAndTheNextRebuildMendsIt) {
  TableEnv env;
  std::vector<test::RowSpec> rows;
  for (int i = 0; i < kRecords; ++i) rows.push_back({std::to_string((i * 7919) % 100003)});
  test::writeDbf(env.at("ITEMS.dbf"), {{"CODE", 'C', 13}}, rows);
  env.ws->use(env.at("ITEMS"));
  env.ws->createIndex(env.at("CODES"), "CODE");
  env.ws->close();

  std::mt19937 rng(7);
  int reported = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    {
      ForkedChild child([&](const ForkedChild::Channel& ch) -> int {
        test::OtherWorkstation other;
        Workspace& ws = other.ws;
        ws.use(env.at("ITEMS"));
        ch.ready();
        // Two key expressions in turn, so each rewrite lays out other pages.
        for (int i = 0;; ++i) ws.createIndex(env.at("CODES"), i % 2 ? "CODE" : "RIGHT(CODE, 5)");
      });
      ASSERT_TRUE(child.awaitReady());
      // A random moment within a few rebuilds.
      ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 60'000)(rng)));
      child.kill();
      ASSERT_EQ(child.wait(), 128 + SIGKILL);
    }
    if (!faultsOf(env.at("CODES.ntx")).empty()) ++reported;
    env.ws->use(env.at("ITEMS"));
    env.ws->createIndex(env.at("CODES"), "CODE");
    env.ws->close();
    const auto after = faultsOf(env.at("CODES.ntx"));
    ASSERT_TRUE(after.empty()) << after.front();
  }
  // How many kills hit the rewrite itself depends on the machine; say it.
  std::printf("kills that left a reported index: %d of %d\n", reported, kRuns);
}

}  // namespace
}  // namespace pos
