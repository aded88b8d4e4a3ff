#pragma once
// The pop-up calculator: F_CALC draws it on its own layer at rows 0 to 16,
// columns 0 to 24 and runs it until Esc; P_CALC is its Alt+F1 hot key.
// What the keys do is in calculator_keys.h.
#include <string>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Row or column above 0 is taken as 0; the layer covers rows row..row+16 and
// columns col..col+24 (what of them is on the screen), everything is drawn
// at rows 0 to 16, columns 0 to 24. colour2 paints the display, colour3 the
// keypad; colour1 is not used. Leaves the screen and colour as they were,
// cursor a full block; returns true.
bool F_CALC(Context& ctx, int row, int col, const std::string& colour1, const std::string& colour2,
            const std::string& colour3);
// Unbinds Alt+F1 while the calculator is open (so it cannot open twice),
// hides the cursor, runs F_CALC(7, 45, "W+/N", "N/W", "W/N") and binds
// Alt+F1 to P_CALC again.
void P_CALC(Context& ctx);

void registerCalculatorRoutines(Registry& r);

}  // namespace pos
