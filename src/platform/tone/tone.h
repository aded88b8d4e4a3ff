#pragma once
// Tones: a frequency in hertz for a duration in ticks (1/18.2 s).
#include <memory>
#include <vector>

#include "platform/os/clock.h"

namespace pos {

struct Tone {
  int hz = 0;  // 0 = silence
  int ms = 0;
  friend bool operator==(Tone, Tone) = default;
};

// The rules: ticks at least 1, divided by 18.2 into whole milliseconds;
// frequency clamped to 0..32767 and taken whole; below 37 Hz is silence.
Tone normalizeTone(double hz, double ticks);

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // Returns when the tone has ended.
  virtual void play(const Tone& t) = 0;
  // False when nothing can be heard (no sound device): tones are silent
  // waits, and BELL rings the terminal's bell instead.
  virtual bool audible() const { return true; }
};

// Records every tone and moves the clock by its length.
class RecordingToneSink : public ToneSink {
 public:
  explicit RecordingToneSink(Clock& clock) : clock_(clock) {}
  void play(const Tone& t) override {
    played.push_back(t);
    clock_.sleepUs(int64_t(t.ms) * 1000);
  }
  bool audible() const override { return audibleDevice; }
  std::vector<Tone> played;
  bool audibleDevice = true;

 private:
  Clock& clock_;
};

// Sound device when there is one, otherwise an equally long silence.
std::unique_ptr<ToneSink> makeSystemToneSink(Clock& clock);

}  // namespace pos
