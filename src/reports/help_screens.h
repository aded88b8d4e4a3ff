#pragma once
// The printer help (F7) and the stock help (F10). Each removes its own key's
// binding while it runs, saves the caller's colour in OLD, draws in "n/w" on
// layers of its own, waits for a key with line output's echo off (a bound hot
// key runs on top and the wait goes on; any other key, its own included,
// ends it), then restores the colour, pops its layers and binds its key again.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

void HELPPRIN(Context& ctx);
// Dates from today on the clock seam, in the current date format.
void HELPSTK(Context& ctx);

// The help screens' wait: echo off, one key (hot keys run inside), echo on.
int helpKeyWait(Context& ctx);

void registerHelpScreenRoutines(Registry& r);

}  // namespace pos
