#pragma once
// Full-screen wipes, forty steps each with a pause between them on the clock
// seam (the screen is presented before every pause, so each step is seen).
#include <cstdint>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// The pauses stand for busy loops of 25 and 2500 counts: short enough to feel
// quick, long enough that the wipe is seen moving (0.32 s and 1 s in all).
inline constexpr int64_t kOpenStepUs = 8000;
inline constexpr int64_t kCloseStepUs = 25000;

// Clears the screen from the middle outwards in n/3,n/w (n/w monochrome),
// two columns a step, cursor at row 0 of the newest left column; the colour
// stays set.
void BKLYR(Context& ctx);
// Clears the screen from both sides inwards in w/n, a column each side a
// step; the colour stays set.
void TTPLYR(Context& ctx);

void registerScreenWipeRoutines(Registry& r);

}  // namespace pos
