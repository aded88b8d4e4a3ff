#include "console/sound_routines.h"

#include <string>

#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/tone/tone.h"

namespace pos {

void playTone(Context& ctx, double hz, double ticks) {
  presentNow(ctx);
  if (ctx.tone) ctx.tone->play(normalizeTone(hz, ticks));
}

void SOUND(Context& ctx) { playTone(ctx, 261.63, 8); }

std::string BELL(Context& ctx) {
  SOUND(ctx);
  return {};
}

void registerSoundRoutines(Registry& r) {
  r.add("SOUND", [](Context& c, const Args&) -> Value {
    SOUND(c);
    return {};
  }, "SOUND(): the toolkit's tone");
  r.add("BELL", [](Context& c, const Args&) -> Value { return BELL(c); },
        "BELL(): the toolkit's tone, returns the empty text");
}

}  // namespace pos
