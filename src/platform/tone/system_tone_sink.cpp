/*
 * Uses the ALSA sink when it opens, otherwise a silent one.
 */
#include "platform/tone/system_tone_sink.h"

namespace pos {

std::unique_ptr<ToneSink> makeSystemToneSink(Clock& clock) {
  if (auto alsa = openAlsaToneSink(clock)) return alsa;
  return std::make_unique<SilentToneSink>(clock);
}

}  // namespace pos
