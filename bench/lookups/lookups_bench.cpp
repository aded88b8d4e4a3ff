// Code lookups on a demo shop of 100,000 items, its tables open as a calling
// program opens them: SEEKSKU on the item master's code index, SEEKSTKT with
// its close-and-reopen of the stock index, and the reopen alone. Each figure
// comes with the file-system calls one lookup costs, counted on a separate
// run of 1,000 lookups (counting costs time of its own). Times are wall
// clock: most of a lookup is spent in system calls. A lookup on an
// unchanged index reads the index header and the record, no page; the stock
// lookups' reopen drops the page cache with the old index, so each of them
// also reads the pages from the root down.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shop/shop_tables.h"
#include "shop/demo_shop.h"
#include "lookups/code_lookups.h"
#include "platform/keys/keyboard.h"
#include "platform/table/workspace.h"
#include "support/bench_tables.h"
#include "support/counting_file_system.h"

namespace {

using namespace pos;

constexpr long kItems = 100'000;

using Quit = pos::testing::PrintAndQuit;

const std::string& shopDir() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "poslkbXXXXXX").string();
    std::string d = mkdtemp(tmpl.data());
    writeDemoShop(realFileSystem(), d, kItems, 5);
    std::atexit([] { std::filesystem::remove_all(shopDir()); });
    return d;
  }();
  return dir;
}

// A calling program's context with the shop open, on a counted file seam.
struct Shop {
  VirtualClock clock;
  ScriptedKeys script{clock};
  Keyboard keys{script, clock};
  Quit errors;
  Context ctx;
  testing::CountingFileSystem fs{realFileSystem()};
  std::unique_ptr<Workspace> ws;
  std::vector<std::string> codes;

  Shop() {
    std::filesystem::current_path(shopDir());
    ctx.settings.defaultOpenMode = OpenMode::Shared;
    ws = std::make_unique<Workspace>(fs, ctx.settings, errors, clock);
    ctx.clock = &clock;
    ctx.keys = &keys;
    ctx.errors = &errors;
    ctx.tables = ws.get();
    ctx.fs = &fs;
    std::string error;
    openShopTables(ctx, error);
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    ws->select(1);
    for (ws->goTop(); !ws->eof(); ws->skip(1)) codes.push_back(ws->field("M_SKU").str());
    std::shuffle(codes.begin(), codes.end(), std::mt19937(3));
    ws->select(4);  // the caller works in another area
    fs.calls.clear();
  }
};

Shop& shop() {
  static Shop s;
  return s;
}

// Reads of whole index pages (the header check reads less).
size_t pageReads(const testing::CountingFileSystem& fs) {
  size_t n = 0;
  for (const auto& c : fs.calls)
    n += c.op == "read" && c.path.ends_with(".ntx") && c.length == 1024;
  return n;
}

// File calls and page reads per lookup over 1,000 lookups.
void countCalls(benchmark::State& state, Shop& s, const CodeLookup& l, bool sameCode) {
  s.fs.calls.clear();
  constexpr size_t kCounted = 1000;
  for (size_t i = 0; i < kCounted; ++i)
    codeLookup(s.ctx, l, Value(s.codes[sameCode ? 0 : i % s.codes.size()]));
  state.counters["fs_calls_per_lookup"] = double(s.fs.calls.size()) / kCounted;
  state.counters["reads_per_lookup"] = double(s.fs.count("read")) / kCounted;
  state.counters["opens_per_lookup"] = double(s.fs.count("open")) / kCounted;
  state.counters["page_reads_per_lookup"] = double(pageReads(s.fs)) / kCounted;
  s.fs.calls.clear();
}

void lookupBench(benchmark::State& state, const char* routine, bool sameCode) {
  Shop& s = shop();
  const CodeLookup& l = *findCodeLookup(routine);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        codeLookup(s.ctx, l, Value(s.codes[sameCode ? 0 : i++ % s.codes.size()])));
    if (s.fs.calls.size() > 1'000'000) s.fs.calls.clear();
  }
  state.counters["lookups_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  countCalls(state, s, l, sameCode);
}

BENCHMARK_CAPTURE(lookupBench, seeksku_same_code, "SEEKSKU", true)->UseRealTime();
BENCHMARK_CAPTURE(lookupBench, seeksku_random_codes, "SEEKSKU", false)->UseRealTime();
BENCHMARK_CAPTURE(lookupBench, seekstkt_same_code, "SEEKSTKT", true)->UseRealTime();
BENCHMARK_CAPTURE(lookupBench, seekstkt_random_codes, "SEEKSTKT", false)->UseRealTime();

// What every stock lookup adds: the index list closed and `indistk` opened again.
void stockIndexReopen(benchmark::State& state) {
  Shop& s = shop();
  s.ws->select(3);
  for (auto _ : state) {
    s.ws->clearIndexes();
    s.ws->addIndex("indistk");
    if (s.fs.calls.size() > 1'000'000) s.fs.calls.clear();
  }
  s.fs.calls.clear();
  s.ws->clearIndexes();
  s.ws->addIndex("indistk");
  state.counters["fs_calls_per_reopen"] = double(s.fs.calls.size());
  state.counters["reads_per_reopen"] = double(s.fs.count("read"));
  state.counters["page_reads_per_reopen"] = double(pageReads(s.fs));
  s.ws->select(4);
}
BENCHMARK(stockIndexReopen)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
