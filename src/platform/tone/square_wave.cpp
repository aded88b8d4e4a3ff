/*
 * Produces square-wave tone samples; fill keeps its position across calls, so pieces continue one
 * tone without a break in phase.
 */
#include "platform/tone/square_wave.h"

namespace pos {

SquareWave::SquareWave(int hz, int rate, int16_t amplitude)
    : hz_(hz < 0 ? 0 : hz), rate_(rate < 1 ? 1 : rate), amplitude_(amplitude) {}

void SquareWave::fill(int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, ++index_) {
    if (hz_ == 0) {
      out[i] = 0;
      continue;
    }
    // At hz 1000 and rate 44100, samples 0 to 22 give 0 (high) and sample 23 gives 46000/44100 = 1
    // (low).
    int64_t halfPeriods = 2 * hz_ * index_ / rate_;
    out[i] = halfPeriods % 2 == 0 ? amplitude_ : static_cast<int16_t>(-amplitude_);
  }
}

std::vector<int16_t> squareWaveSamples(int hz, int ms, int rate) {
  // 250 ms at 44100 gives 11025 samples.
  int64_t count = ms <= 0 ? 0 : int64_t(rate) * ms / 1000;
  std::vector<int16_t> samples(static_cast<std::size_t>(count));
  SquareWave(hz, rate).fill(samples.data(), samples.size());
  return samples;
}

}  // namespace pos
