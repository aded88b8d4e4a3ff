// The layer stack and the message box on the screen model: what a WOPEN and
// WCLOSE pair costs (two whole-screen copies into and out of variables).
#include <benchmark/benchmark.h>

#include "suite/app_context.h"
#include "console/layers.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace {

struct Bench {
  pos::Context ctx;
  pos::VirtualClock clock;
  pos::Screen screen{ctx.settings};
  Bench() {
    ctx.clock = &clock;
    ctx.screen = &screen;
    ctx.vars.declarePublic("NO_LYR", 0);
  }
};

void BM_WopenWclosePair(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    pos::WOPEN(b.ctx, 21, 0, 23, 78);
    pos::WCLOSE(b.ctx);
  }
  benchmark::DoNotOptimize(b.screen.at(0, 0));
}
BENCHMARK(BM_WopenWclosePair);

void BM_NineNestedLayers(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    for (int i = 0; i < 9; ++i) pos::WOPEN(b.ctx, i, i, i + 2, i + 20);
    for (int i = 0; i < 9; ++i) pos::WCLOSE(b.ctx);
  }
}
BENCHMARK(BM_NineNestedLayers);

}  // namespace

BENCHMARK_MAIN();
