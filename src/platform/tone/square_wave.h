#pragma once
// The square wave a tone is played as: signed 16-bit mono samples.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pos {

// Generates one tone in pieces of any size without a break in phase. Sample i
// is high while floor(2·hz·i / rate) is even, so the half periods average
// rate/(2·hz) samples exactly even when that is not a whole number. Frequency
// 0 gives zero samples (silence).
class SquareWave {
 public:
  SquareWave(int hz, int rate, int16_t amplitude = 8000);
  void fill(int16_t* out, std::size_t count);

 private:
  int64_t hz_;
  int64_t rate_;
  int16_t amplitude_;
  int64_t index_ = 0;
};

// All samples of a tone of `ms` milliseconds: rate·ms/1000 of them.
std::vector<int16_t> squareWaveSamples(int hz, int ms, int rate = 44100);

}  // namespace pos
