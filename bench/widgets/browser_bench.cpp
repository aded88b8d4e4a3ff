// The table browser over 100,000 items in name order: the first screen, one
// PgDn and one Ctrl+PgDn, with no filter, a filter most items pass and one
// that 1 item in 100 passes. Each figure comes with the file-system calls
// that step costs. Keys arrive one virtual second apart, so the browser
// goes idle after each; the handler's idle calls mark where a step ends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/dbf_create.h"
#include "platform/table/workspace.h"
#include "platform/widgets/table_browser.h"
#include "support/bench_tables.h"
#include "support/counting_file_system.h"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

using Quit = pos::testing::PrintAndQuit;

constexpr uint32_t kItems = 100'000;
const char* const kFilters[] = {"", "MOST = \"1\"", "RARE = \"1\""};
const char* const kFilterNames[] = {"no filter", "most pass", "1 in 100"};

// ITEMS.dbf (NAME C(30), PRICE N(9), MOST C(1), RARE C(1)) with an index on
// NAME in an order unlike the records'; made once.
const std::string& shop() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "posbrXXXXXX").string();
    std::string d = mkdtemp(tmpl.data());
    FileSystem& fs = realFileSystem();
    createTable(
        fs, d + "/ITEMS.dbf",
        {{"NAME", 'C', 30, 0}, {"PRICE", 'N', 9, 0}, {"MOST", 'C', 1, 0}, {"RARE", 'C', 1, 0}});
    auto f = fs.open(d + "/ITEMS.dbf", OpenAccess::ReadWrite);
    const size_t headerLen = 32 + 4 * 32 + 1, recLen = 1 + 30 + 9 + 1 + 1;
    std::string recs;
    recs.reserve(size_t(kItems) * recLen + 1);
    char buf[64];
    for (uint32_t i = 1; i <= kItems; ++i) {
      std::snprintf(buf, sizeof buf, " ITEM %08u%-17s%9u%c%c", (i * 2654435761u) % 100000000u, "",
                    i * 10 % 1000000, i % 100 ? '1' : '0', i % 100 ? '0' : '1');
      recs.append(buf, recLen);
    }
    pos::testing::writeRecords(*f, headerLen, std::move(recs), kItems);
    Settings s;
    Quit q;
    VirtualClock c;
    Workspace ws(fs, s, q, c);
    ws.use(d + "/ITEMS", OpenMode::Exclusive);
    ws.createIndex(d + "/ITEMS1", "NAME");
    return d;
  }();
  return dir;
}

// One browse: the keys one virtual second apart, then Esc; the wall time and
// file-system calls at the start and at every idle call of the handler.
struct Run {
  std::vector<double> seconds;
  std::vector<size_t> calls;
};

Run browse(int filter, const std::vector<int>& typed) {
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
  ws.use(shop() + "/ITEMS", OpenMode::Shared);
  ws.addIndex(shop() + "/ITEMS1");
  ws.setFilter(kFilters[filter]);
  ws.goTop();
  Run run;
  const auto start = Clock::now();
  const size_t startCalls = fs.calls.size();
  routines.add("KEYS", [&](Context& c, const Args& a) -> Value {
    if (a[0].num() != 4) {
      run.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      run.calls.push_back(fs.calls.size() - startCalls);
    }
    return c.keys->lastKey() == key::Esc && a[0].num() == 4 ? 0 : 1;
  });
  int64_t at = 1'000'000;
  for (int k : typed) script.type(k, at += 1'000'000);
  script.type(key::Esc, at + 1'000'000);
  browseTable(ctx, {1, 0, 23, 79}, {{"NAME", "Name", ""}, {"PRICE", "Price", "9,999,999"}}, "KEYS");
  run.seconds.insert(run.seconds.begin(), 0.0);
  run.calls.insert(run.calls.begin(), 0);
  return run;
}

void report(benchmark::State& state, double seconds, size_t calls, int steps) {
  state.SetIterationTime(seconds / steps);
  state.counters["fs_calls"] = double(calls) / steps;
  state.SetLabel(kFilterNames[state.range(0)]);
}

void BM_FirstScreen(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    Run r = browse(int(state.range(0)), {});
    report(state, r.seconds[1], r.calls[1], 1);
  }
}

void BM_PageDown(benchmark::State& state) {
  shop();
  constexpr int kPages = 10;
  for (auto _ : state) {
    Run r = browse(int(state.range(0)), std::vector<int>(kPages, key::PgDn));
    report(state, r.seconds[kPages + 1] - r.seconds[1], r.calls[kPages + 1] - r.calls[1], kPages);
  }
}

void BM_CtrlPageDown(benchmark::State& state) {
  shop();
  for (auto _ : state) {
    Run r = browse(int(state.range(0)), {key::CtrlPgDn});
    report(state, r.seconds[2] - r.seconds[1], r.calls[2] - r.calls[1], 1);
  }
}

BENCHMARK(BM_FirstScreen)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CtrlPageDown)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
