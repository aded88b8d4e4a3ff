/*
 * Tests how raw frequencies and tick counts become whole-number tones, and the sinks that play
 * them. The silent sink advances a virtual clock by each tone's length. The ALSA sink loads its
 * library by name and plays to a device without moving the clock. The system sink falls back to
 * silence when no device is present.
 */
#include "platform/tone/tone.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/tone/system_tone_sink.h"

namespace pos {
namespace {

TEST(NormalizeTone, Rules) {
  struct Case {
    double hz;
    double ticks;
    Tone tone;
  };
  // Length is ticks / 18.2 seconds, truncated to whole ms, with at least one tick; zero, negative
  // or NaN ticks give 54 ms, and huge counts saturate at the int maximum. Frequency is truncated
  // and capped at 32767, and anything below 37 Hz, negative or NaN becomes 0. Example: 4 ticks →
  // 4000 / 18.2 = 219.78 → 219 ms.
  const Case cases[] = {
      {261.63, 8, {261, 439}},  // 8 / 18.2 s = 439.56 ms
      {440, 0.5, {440, 54}},    // at least one tick
      {440, 0, {440, 54}},       {440, -3, {440, 54}},
      {440, NAN, {440, 54}},     {440, 91, {440, 5000}},  // exactly five seconds, not 4999 ms
      {440, 1.5, {440, 82}},     {40000, 1, {32767, 54}},
      {32767.9, 1, {32767, 54}}, {36, 4, {0, 219}},  // below 37 Hz is silence
      {36.99, 4, {0, 219}},      {37, 4, {37, 219}},
      {37.99, 4, {37, 219}},     {0, 4, {0, 219}},
      {-100, 4, {0, 219}},       {NAN, 4, {0, 219}},
      {523.23, 16, {523, 879}},  {1e12, 1e12, {32767, 2147483647}},
  };
  for (const Case& c : cases) {
    Tone t = normalizeTone(c.hz, c.ticks);
    EXPECT_EQ(t.hz, c.tone.hz) << c.hz << " Hz, " << c.ticks << " ticks";
    EXPECT_EQ(t.ms, c.tone.ms) << c.hz << " Hz, " << c.ticks << " ticks";
  }
}

TEST(SilentToneSink, TakesAsLongAsTheTones) {
  VirtualClock clock;
  SilentToneSink sink(clock);
  sink.play(normalizeTone(261.63, 8));
  sink.play(normalizeTone(0, 4));
  // 439 ms plus 219 ms, counted in microseconds.
  EXPECT_EQ(clock.nowUs(), (439 + 219) * 1000);
}

TEST(AlsaToneSink, MissingLibraryOrDeviceGivesNoSink) {
  VirtualClock clock;
  // Both failures, a library that cannot be loaded and an unknown device, give null before any
  // time passes on the clock.
  EXPECT_EQ(openAlsaToneSink(clock, "libno-such-sound-library.so.9"), nullptr);
  EXPECT_EQ(openAlsaToneSink(clock, "libasound.so.2", "no-such-pcm-device"), nullptr);
  EXPECT_EQ(clock.nowUs(), 0);
}

// The sound library's "null" device takes samples like a real one and
// discards them: the writing path runs without a sound card.
TEST(AlsaToneSink, PlaysToneAfterToneOnTheNullDevice) {
  VirtualClock clock;
  // The null device accepts samples without virtual time passing, so a clock still at zero
  // afterwards shows the sink wrote rather than waited.
  auto sink = openAlsaToneSink(clock, "libasound.so.2", "null");
  if (!sink) GTEST_SKIP() << "no sound library with a null device";
  sink->play(normalizeTone(880, 2));
  sink->play(normalizeTone(0, 1));
  sink->play(normalizeTone(440, 1));
  EXPECT_EQ(clock.nowUs(), 0) << "the device failed and the sink fell back to waiting";
}

TEST(SystemToneSink, FallsBackToSilenceOfTheSameLength) {
  VirtualClock clock;
  std::unique_ptr<ToneSink> sink = makeSystemToneSink(clock);
  ASSERT_NE(sink, nullptr);
  // Only the silent fallback can be checked against the clock; four ticks must advance it by 219
  // ms.
  if (!dynamic_cast<SilentToneSink*>(sink.get())) GTEST_SKIP() << "a sound device is present";
  sink->play(normalizeTone(440, 4));
  EXPECT_EQ(clock.nowUs(), 219000);
}

}  // namespace
}  // namespace pos
