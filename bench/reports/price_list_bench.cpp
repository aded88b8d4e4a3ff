// The price list over 100,000 items of which 1 in 100 passes its filter:
// the first screen, one PgDn and one Ctrl+PgDn, each with the file-system
// calls it costs per row shown (the stock column's SEEKSTKT included). Keys
// arrive one virtual second apart, so the browser goes idle after each; the
// key handler's idle calls mark where a step ends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "suite/app_context.h"
#include "shop/dbf_bulk_writer.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "reports/price_list.h"
#include "support/bench_tables.h"
#include "support/counting_file_system.h"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

using Quit = pos::testing::PrintAndQuit;

constexpr long kItems = 100'000;
constexpr int kRowsShown = 10;  // rows 8 to 20 less two heading lines and their rule

// MASTPOS and indistk with their indexes, made once in a temp folder.
const std::string& shop() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "posplXXXXXX").string();
    std::string d = mkdtemp(tmpl.data());
    FileSystem& fs = realFileSystem();
    DbfBulkWriter items(fs, d + "/MASTPOS.dbf",
                        {{"M_SKU", 'C', 8, 0},
                         {"M_NAMA", 'C', 30, 0},
                         {"M_SIZE", 'C', 8, 0},
                         {"M_SELL", 'N', 12, 0},
                         {"M_URT", 'C', 13, 0},
                         {"M_PAKAI", 'C', 1, 0}});
    DbfBulkWriter stock(fs, d + "/indistk.dbf", {{"I_SKU", 'C', 8, 0}, {"I_PCSTK", 'N', 8, 0}});
    char sku[16], name[40], urt[16];
    for (long i = 0; i < kItems; ++i) {
      std::snprintf(sku, sizeof sku, "%08lu", (unsigned long)(i * 2654435761UL % 100000000UL));
      std::snprintf(name, sizeof name, "ITEM %08lu", (unsigned long)(i * 40503UL % 100000000UL));
      std::snprintf(urt, sizeof urt, "899%010ld", i);
      items.begin();
      items.text(0, sku);
      items.text(1, name);
      items.text(2, "400G");
      items.number(3, double(500 + i % 5000) * 50);
      items.text(4, urt);
      items.text(5, i % 100 == 7 ? "1" : "0");
      if (i % 7 != 5) {
        stock.begin();
        stock.text(0, sku);
        stock.number(1, double(i % 3000));
      }
    }
    items.finish();
    stock.finish();
    Settings s;
    Quit q;
    VirtualClock c;
    Workspace ws(fs, s, q, c);
    ws.use(d + "/MASTPOS", OpenMode::Exclusive);
    ws.createIndex(d + "/MASTPOS1", "M_SKU");
    ws.createIndex(d + "/MASTPOS2", "M_NAMA");
    ws.createIndex(d + "/MASTPOS4", "M_URT");
    ws.use(d + "/indistk", OpenMode::Exclusive);
    ws.createIndex(d + "/indistk", "I_SKU");
    ws.createIndex(d + "/indistk1", "STR(I_PCSTK,8)+I_SKU");
    ws.createIndex(d + "/indistk2", "I_SKU");
    ws.close();
    return d;
  }();
  return dir;
}

struct Run {
  std::vector<double> seconds;
  std::vector<size_t> calls;
};

// One price list: the keys one virtual second apart, then Esc.
Run priceList(const std::vector<int>& typed) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(shop());
  Context ctx;
  VirtualClock clock;
  ScriptedKeys script(clock);
  Keyboard keys(script, clock);
  Screen screen(ctx.settings);
  Quit errors;
  Registry routines;
  testing::CountingFileSystem fs(realFileSystem());
  Workspace ws(fs, ctx.settings, errors, clock);
  ctx.clock = &clock, ctx.keys = &keys, ctx.screen = &screen, ctx.errors = &errors;
  ctx.routines = &routines, ctx.tables = &ws, ctx.fs = &fs;
  ctx.vars.declarePublic("NO_LYR", 0);
  ctx.settings.defaultOpenMode = OpenMode::Shared;
  registerAllRoutines(routines);
  Run run;
  const auto start = Clock::now();
  const size_t startCalls = fs.calls.size();
  routines.add("F121CEK", [&](Context& c, const Args& a) -> Value {
    if (a[0].num() != 4) {
      run.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      run.calls.push_back(fs.calls.size() - startCalls);
    }
    return Value(F121CEK(c, int(a[0].num()), int(a[1].num())));
  });
  int64_t at = 1'000'000;
  for (int k : typed) script.type(k, at += 1'000'000);
  script.type(key::Esc, at + 1'000'000);
  DAFHRG(ctx);
  std::filesystem::current_path(old);
  return run;
}

void report(benchmark::State& state, double seconds, size_t calls) {
  state.SetIterationTime(seconds);
  state.counters["fs_calls"] = double(calls);
  state.counters["fs_calls_per_row"] = double(calls) / kRowsShown;
}

// From the call to the first idle moment: opening both tables, the filter's
// search for the first item and the first screen.
void BM_PriceListFirstScreen(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    Run r = priceList({});
    report(state, r.seconds[0], r.calls[0]);
  }
}

void BM_PriceListPageDown(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    Run r = priceList({key::PgDn});
    report(state, r.seconds[1] - r.seconds[0], r.calls[1] - r.calls[0]);
  }
}

void BM_PriceListCtrlPageDown(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    Run r = priceList({key::CtrlPgDn});
    report(state, r.seconds[1] - r.seconds[0], r.calls[1] - r.calls[0]);
  }
}

BENCHMARK(BM_PriceListFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceListPageDown)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceListCtrlPageDown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
