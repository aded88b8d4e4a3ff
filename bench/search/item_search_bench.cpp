// The item look-up's search by part of a name on a demo shop of 200,000
// items: one pass over the item master for a word many items hold, one few
// hold, one none does and a letter nearly every name holds (all of them
// sorted), with the item master read from the page cache as on a console
// that searched before. Each runs 11 times; the median is the figure (wall
// clock: most of a search is reading the table).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/file_system.h"
#include "platform/table/dbf/dbf_table.h"
#include "shop/demo_shop.h"
#include "shop/item_search.h"

namespace {

using namespace pos;

constexpr long kItems = 200'000;
constexpr size_t kListed = 1000;  // as many as the console lists

const std::string& shopDir() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "posisbXXXXXX").string();
    std::string d = mkdtemp(tmpl.data());
    writeDemoShop(realFileSystem(), d, kItems, 5);
    std::atexit([] { std::filesystem::remove_all(shopDir()); });
    return d;
  }();
  return dir;
}

DbfTable& items() {
  static std::unique_ptr<DbfTable> t = [] {
    FileSystem& fs = realFileSystem();
    const std::string path = shopDir() + "/MASTPOS.dbf";
    return DbfTable::open(fs.open(path, OpenAccess::Read), path, false, true);
  }();
  return *t;
}

void searchByName(benchmark::State& state, const char* typed) {
  DbfTable& t = items();
  size_t found = 0;
  for (auto _ : state) {
    const ItemMatches m = findItems(t, typed, kListed);
    found = m.total;
    benchmark::DoNotOptimize(m.records.data());
  }
  state.counters["items"] = double(t.count());
  state.counters["matches"] = double(found);
}

BENCHMARK_CAPTURE(searchByName, many_susu, "susu")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(11)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(searchByName, few_anlene_gold, "anlene gold")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(11)->ReportAggregatesOnly(true);
// The worst case: a letter nearly every name holds, all of them sorted.
BENCHMARK_CAPTURE(searchByName, nearly_all_a, "a")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(11)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(searchByName, none_xqz, "xqz")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(11)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
