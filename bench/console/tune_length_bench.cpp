// How long a tune really lasts with the program's own sound backend (the
// sound device, or a timed silence where there is none) against the sum of
// its whole milliseconds. One run each; the figures are the point.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "console/tunes.h"
#include "platform/os/clock.h"
#include "platform/runtime/context.h"
#include "platform/tone/tone.h"

namespace {

void BM_TuneRealLength(benchmark::State& state, const char* name) {
  pos::SteadyClock clock;
  std::unique_ptr<pos::ToneSink> sink = pos::makeSystemToneSink(clock);
  pos::Context ctx;
  ctx.clock = &clock;
  ctx.tone = sink.get();
  int64_t scoreMs = 0;
  for (const auto& t : pos::tuneScore(name))
    scoreMs += pos::normalizeTone(pos::noteHz(t.note), t.ticks).ms;
  double realMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pos::playTune(ctx, name);
    realMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["score_ms"] = double(scoreMs);
  state.counters["real_ms"] = realMs;
  state.counters["over_ms"] = realMs - double(scoreMs);
}
BENCHMARK_CAPTURE(BM_TuneRealLength, PBBA, "PBBA")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
