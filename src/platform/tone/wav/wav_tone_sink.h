#pragma once
// Tones into a WAV file instead of the speaker: 16-bit mono PCM at 48000 Hz
// (48 samples a millisecond, so every tone is its whole milliseconds to the
// sample), a square wave at the tone's whole hertz starting each tone in
// phase, zeros for silence, one tone right after the other. Writing takes
// no time on the clock: the file is the result, not the pace.
//
// A write that fails (a full disk) is an RtError naming the file, and the
// unfinished file is removed, so none is left whose header claims samples
// it does not hold. A quit signal (interrupt.h) is acted on between
// pieces of a tone; the exit hook that closes the sink leaves the header
// matching what was written. Tones that would take the data past the
// format's 4 GiB are an RtError too; the file is closed whole before them.
#include <memory>
#include <string>

#include "platform/tone/tone.h"

namespace pos {

class WavToneSink : public ToneSink {
 public:
  static constexpr int kRate = 48000;
  // nullptr and a reason in `error` when the file cannot be written or may
  // not be (a table, an index, a file this program has open: output_guard.h).
  static std::unique_ptr<WavToneSink> open(const std::string& path, std::string& error);
  ~WavToneSink() override;
  void play(const Tone& t) override;
  // Finishes the file; later tones are dropped. Safe to call again.
  void close();
  // Samples written so far.
  long long samples() const { return samples_; }

 private:
  WavToneSink(void* file, std::string path) : file_(file), path_(std::move(path)) {}
  [[noreturn]] void fail(void* file, const std::string& why);
  void* file_;  // SNDFILE*
  std::string path_;
  long long samples_ = 0;
};

}  // namespace pos
