#pragma once
// The toolkit's tone: 261.63 Hz for 8 ticks.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

void SOUND(Context& ctx);
std::string BELL(Context& ctx);
// Plays one tone through the context's sink (rules of normalizeTone).
void playTone(Context& ctx, double hz, double ticks);

void registerSoundRoutines(Registry& r);

}  // namespace pos
