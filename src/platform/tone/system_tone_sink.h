#pragma once
// The sinks behind makeSystemToneSink, reachable on their own for tests.
#include <memory>

#include "platform/os/clock.h"
#include "platform/tone/tone.h"

namespace pos {

// No sound: waits the tone's length on the clock, so melodies keep their time.
class SilentToneSink : public ToneSink {
 public:
  explicit SilentToneSink(Clock& clock) : clock_(clock) {}
  void play(const Tone& t) override { clock_.sleepUs(int64_t(t.ms) * 1000); }
  bool audible() const override { return false; }

 private:
  Clock& clock_;
};

// A square wave on an ALSA playback device, with the sound library loaded at
// run time. nullptr when the library, one of its functions or the device is
// missing. The device stays open for the life of the sink.
std::unique_ptr<ToneSink> openAlsaToneSink(Clock& clock, const char* library = "libasound.so.2",
                                           const char* device = "default");

}  // namespace pos
