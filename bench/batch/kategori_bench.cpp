// The category job headless on generated shops of 10,000 to 1,000,000
// items: items per second, file calls per item and peak memory. After all
// benchmarks a summary sets the job beside the same work done as one SQL
// UPDATE and beside the floor of the lock protocol.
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
  std::printf("\n%10s %12s %12s %12s %14s %14s\n", "items", "job s", "sqlite s", "floor s",
              "job/sqlite", "job/floor");
  for (const auto& [items, job] : t["job"]) {
    const double sql = t["sqlite"].count(items) ? t["sqlite"][items] : 0;
    const double floor = t["floor"].count(items) ? t["floor"][items] : 0;
    std::printf("%10ld %12.3f %12.3f %12.3f %14.1f %14.2f\n", items, job, sql, floor,
                sql > 0 ? job / sql : 0.0, floor > 0 ? job / floor : 0.0);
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
