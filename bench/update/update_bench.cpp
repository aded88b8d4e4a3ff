// A price list applied to MASTPOS (what `dbftool update --key M_SKU --set
// M_HJUAL` does) beside the category job on the same generated shop, with
// the file calls of both counted by the same counting file system, per row
// and per item:
//
//   update_bench [--items=100000] [--runs=3]
//
// Rows: a file of every item's code and price, each price changed (first),
// the same file again (nothing to change), and one price in a hundred
// changed. Seconds are medians of the runs; calls are those of the last run.
#include <posconsole/table_update.h>
#include <posconsole/tables.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_shop.h"
#include "platform/os/clock.h"
#include "platform/runtime/context.h"
#include "platform/table/workspace.h"

namespace pos::bench {
namespace {

struct Rethrow : ErrorHandler {
  ErrorChoice decide(const Error&) override { return ErrorChoice::Quit; }
};

struct Run {
  double seconds = 0;
  CallCounts calls;
  CsvUpdateReport report;
};

// The price list: every item's code and price, `every`-th price raised.
std::string writeSheet(const std::string& dir, long every, const std::string& name) {
  const RawTable m = readRawTable(dir + "/MASTPOS.generated");
  std::string text = "M_SKU,M_HJUAL\r\n";
  for (size_t i = 0; i < m.count; ++i) {
    double price = std::atof(m.get(i, "M_HJUAL").c_str());
    if (every > 0 && i % size_t(every) == 0) price += 100;
    char line[64];
    std::snprintf(line, sizeof line, ",%.2f\r\n", price);
    text += m.get(i, "M_SKU") + line;
  }
  const std::string path = dir + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

Run runUpdate(const std::string& dir, const std::string& sheet) {
  CountingFs fs(realFileSystem());
  SteadyClock clock;
  Rethrow errors;
  Context ctx;
  Workspace ws(fs, ctx.settings, errors, clock);
  ctx.clock = &clock;
  ctx.errors = &errors;
  ctx.tables = &ws;
  ctx.fs = &fs;
  Run run;
  const auto t0 = std::chrono::steady_clock::now();
  {
    auto t = Table::open(ctx, dir + "/MASTPOS");
    if (!t) throw std::runtime_error(t.status().message());
    auto done = updateFromCsv(*t, sheet, {.keyField = "M_SKU", .fields = {"M_HJUAL"}});
    if (!done) throw std::runtime_error(done.status().message());
    run.report = std::move(*done);
  }
  ws.closeAll();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  run.calls = fs.counts;
  return run;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void line(const char* what, long n, double s, const CallCounts& c, const char* per) {
  const double d = double(n);
  std::printf("%-34s %8ld %8.3f %9.0f | %6.2f: %5.2f %5.2f %5.2f %5.2f %5.2f  per %s\n", what, n, s,
              d / s, double(c.total()) / d, double(c.read) / d, double(c.write) / d,
              double(c.lock) / d, double(c.unlock) / d, double(c.size + c.other) / d, per);
  std::fflush(stdout);
}

}  // namespace
}  // namespace pos::bench

int main(int argc, char** argv) {
  using namespace pos::bench;
  long n = 100'000;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--items=", 0) == 0)
      n = std::max(1L, std::atol(a.c_str() + 8));
    else if (a.rfind("--runs=", 0) == 0)
      runs = std::max(1, std::atoi(a.c_str() + 7));
    else {
      std::fprintf(stderr, "usage: %s [--items=100000] [--runs=3]\n", argv[0]);
      return 2;
    }
  }
  try {
    const std::string& dir = shopFolder(n);
    const std::string all = writeSheet(dir, 1, "all.csv");
    const std::string none = writeSheet(dir, 0, "none.csv");
    const std::string some = writeSheet(dir, 100, "some.csv");
    std::printf(
        "local folder, %ld items; seconds: median of %d run(s); calls: total: read write lock "
        "unlock "
        "other\n",
        n, runs);
    std::printf("%-34s %8s %8s %9s | %s\n", "", "rows", "s", "rows/s", "calls");
    struct Case {
      const char* what;
      const std::string* sheet;
      bool again;  // on the shop as the first update left it
    };
    for (const Case& c : {Case{"update: every price changed", &all, false},
                          Case{"update: the same file again", &all, true},
                          Case{"update: 1 price in 100 changed", &some, false},
                          Case{"update: no price changed", &none, false}}) {
      std::vector<double> s;
      Run last;
      for (int r = 0; r < runs; ++r) {
        resetShop(n);
        if (c.again) runUpdate(dir, all);
        last = runUpdate(dir, *c.sheet);
        s.push_back(last.seconds);
      }
      if (last.report.refused.size() || last.report.rows != size_t(n))
        throw std::runtime_error(std::string(c.what) + ": rows refused");
      line(c.what, n, median(s), last.calls, "row");
    }
    for (const bool again : {false, true}) {
      std::vector<double> s;
      JobRun last;
      for (int r = 0; r < runs; ++r) {
        resetShop(n);
        if (again) runJob(n);
        last = runJob(n);
        s.push_back(last.seconds);
      }
      line(again ? "kategori: again (nothing changes)" : "kategori: first run", n, median(s),
           last.calls, "item");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "update_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
