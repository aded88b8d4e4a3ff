#pragma once
// The presentation rule in one place: the screen reaches the terminal before
// every tone, pause and key wait. Animations pace themselves with pauseUs and
// tones, so each step they draw is seen.
#include <cstdint>

#include "platform/runtime/context.h"

namespace pos {

// Shows the screen now (nothing when the program runs headless).
void presentNow(Context& ctx);
// Shows the screen, then waits on the clock seam; keys typed meanwhile stay
// in the terminal for the next key read.
void pauseUs(Context& ctx, int64_t us);

}  // namespace pos
