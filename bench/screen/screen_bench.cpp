// Cost of presenting the screen model: a whole new screen, one changed cell,
// and nothing changed, into a sink that only counts the bytes.
#include <benchmark/benchmark.h>

#include "platform/screen/ansi_writer.h"

namespace pos {
namespace {

class CountingSink : public ByteSink {
 public:
  void write(std::string_view b) override { bytes += b.size(); }
  size_t bytes = 0;
};

// Two full screens that differ in every cell: framed boxes and text in
// several colours, like a browser page and a help screen.
void fill(Screen& s, int variant) {
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < Screen::kCols; ++c) {
      const uint8_t ch = static_cast<uint8_t>(variant ? 0xB0 + (r + c) % 40 : 'A' + (r * c) % 26);
      const uint8_t attr = static_cast<uint8_t>((c / 10 + variant) % 2 ? 0x1E : 0x70 + variant);
      s.at(r, c) = Cell{ch, attr};
    }
}

void BM_FullScreenChange(benchmark::State& state) {
  Settings settings;
  Screen screen(settings);
  CountingSink sink;
  AnsiWriter writer(sink, ColorMode::Colors16);
  int variant = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fill(screen, variant ^= 1);
    state.ResumeTiming();
    writer.present(screen);
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(sink.bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullScreenChange);

void BM_OneCellChange(benchmark::State& state) {
  Settings settings;
  Screen screen(settings);
  fill(screen, 0);
  CountingSink sink;
  AnsiWriter writer(sink, ColorMode::Colors16);
  writer.present(screen);
  sink.bytes = 0;
  uint8_t ch = 'a';
  for (auto _ : state) {
    screen.at(12, 40) = Cell{ch = ch == 'a' ? 'b' : 'a', 0x1E};
    writer.present(screen);
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(sink.bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneCellChange);

void BM_NothingChanged(benchmark::State& state) {
  Settings settings;
  Screen screen(settings);
  fill(screen, 1);
  CountingSink sink;
  AnsiWriter writer(sink, ColorMode::Colors16);
  writer.present(screen);
  sink.bytes = 0;
  for (auto _ : state) writer.present(screen);
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(sink.bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NothingChanged);

}  // namespace
}  // namespace pos

BENCHMARK_MAIN();
