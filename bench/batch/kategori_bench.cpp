// The category job headless on generated shops of 10,000 to 1,000,000
// items: items per second, file calls per item and peak memory. After all
// benchmarks a summary sets the job beside the same work done as one SQL
// UPDATE and beside the two floors of the lock protocol, calls per item included.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_shop.h"

namespace pos::bench {
namespace {

void BM_KategoriJob(benchmark::State& state) {
  const long items = long(state.range(0));
  shopFolder(items);
  JobRun last;
  for (auto _ : state) {
    state.PauseTiming();
    resetShop(items);
    state.ResumeTiming();
    last = runJob(items);
    state.SetIterationTime(last.seconds);
  }
  timings()["job"][items] = last.seconds;
  timings()["job calls"][items] =
      double(last.calls.lock + last.calls.unlock + last.calls.read + last.calls.write) /
      double(items);
  state.SetItemsProcessed(state.iterations() * items);
  const double n = double(items);
  state.counters["locks/item"] = double(last.calls.lock) / n;
  state.counters["unlocks/item"] = double(last.calls.unlock) / n;
  state.counters["reads/item"] = double(last.calls.read) / n;
  state.counters["writes/item"] = double(last.calls.write) / n;
  state.counters["recordLocks/item"] = double(last.recordLocks) / n;
  state.counters["peakRSS_MB"] = double(peakRssKb()) / 1024;
}
BENCHMARK(BM_KategoriJob)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KategoriJob)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void printSummary() {
  auto& t = timings();
  auto get = [&](const char* kind, long items) {
    return t[kind].count(items) ? t[kind][items] : 0.0;
  };
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\n%9s %9s %9s %9s %10s %10s %10s %13s %19s\n", "items", "job s", "sqlite s",
              "floor s", "floor+nav", "job/sqlite", "job/floor", "job/floor+nav",
              "calls/item j|f|f+n");
  for (const auto& [items, job] : t["job"]) {
    const double sql = get("sqlite", items), floor = get("floor", items),
                 nav = get("floor+nav", items);
    std::printf("%9ld %9.3f %9.3f %9.3f %10.3f %10.1f %10.2f %13.2f %7.2f %5.2f %5.2f\n", items,
                job, sql, floor, nav, ratio(job, sql), ratio(job, floor), ratio(job, nav),
                get("job calls", items), get("floor calls", items), get("floor+nav calls", items));
  }
}

}  // namespace
}  // namespace pos::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  pos::bench::printSummary();
  return 0;
}
