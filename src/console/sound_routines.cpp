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

// Without a sound device the terminal's bell rings, as the tone starts; the
// tone's length is still waited, so what follows keeps its time.
std::string BELL(Context& ctx) {
  if (ctx.tone && !ctx.tone->audible() && ctx.display) {
    presentNow(ctx);
    ctx.display->bell();
  }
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
