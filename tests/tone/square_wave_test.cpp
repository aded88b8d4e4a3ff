/*
 * Checks the square-wave generator by counting sign changes: a wave at hz for ms milliseconds
 * should cross zero about 2·hz·ms/1000 times, with every sample at magnitude 8000. Silence gives
 * zeros of the same length, and a SquareWave filled in pieces continues its phase, so its output
 * equals one whole call.
 */
#include "platform/tone/square_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace pos {
namespace {

// Counts neighbouring samples that lie on different sides of zero, with zero counted as
// non-negative; {8000, 8000, -8000, 8000} gives 2.
int signChanges(const std::vector<int16_t>& s) {
  int n = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if ((s[i] < 0) != (s[i - 1] < 0)) ++n;
  return n;
}

TEST(SquareWave, SignChangesMatchTheFrequency) {
  struct Case {
    int hz;
    int ms;
    int rate;
  };
  const Case cases[] = {{261, 439, 44100},  {37, 1000, 44100},  {440, 54, 44100},
                        {1000, 219, 48000}, {5000, 100, 44100}, {15000, 100, 44100}};
  for (const Case& c : cases) {
    auto s = squareWaveSamples(c.hz, c.ms, c.rate);
    // The sample count is rate·ms/1000 truncated and is worked out in 64 bits: 44100 · 439 / 1000
    // = 19359.
    ASSERT_EQ(s.size(), std::size_t(int64_t(c.rate) * c.ms / 1000));
    // One period holds two sign changes, so 261 Hz for 439 ms expects 2 · 261 · 0.439 ≈ 229.2. A
    // wave cut off part way through a half period can be one off.
    double expected = 2.0 * c.hz * c.ms / 1000.0;
    EXPECT_LE(std::fabs(signChanges(s) - expected), 1.0) << c.hz << " Hz for " << c.ms << " ms";
    for (int16_t v : s) ASSERT_EQ(std::abs(v), 8000);
  }
}

TEST(SquareWave, SilenceIsZeroSamplesOfTheSameCount) {
  // Without a rate the size matches 44100 samples per second: 44100 · 219 / 1000 = 9657.
  auto s = squareWaveSamples(0, 219);
  ASSERT_EQ(s.size(), 44100u * 219 / 1000);
  for (int16_t v : s) ASSERT_EQ(v, 0);
  EXPECT_TRUE(squareWaveSamples(440, 0).empty());
}

TEST(SquareWave, PiecesJoinWithoutABreakInPhase) {
  const auto whole = squareWaveSamples(523, 100);
  SquareWave wave(523, 44100);
  std::vector<int16_t> pieces(whole.size());
  // The 4410 samples split into 45 pieces of 97 and a last piece of 45, so the phase must carry
  // across uneven boundaries.
  for (std::size_t at = 0; at < pieces.size(); at += 97)
    wave.fill(pieces.data() + at, std::min<std::size_t>(97, pieces.size() - at));
  EXPECT_EQ(pieces, whole);
}

}  // namespace
}  // namespace pos
