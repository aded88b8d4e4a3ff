#pragma once
// CHAT, the note pad on Alt+F2: lines typed into PSN at row 14 are listed in
// rows 3 to 12 of a framed window, the newest at the bottom, scrolling once
// the list is full. Esc closes the window (the lines are not kept). Alt+F2
// has no handler while it runs and is bound to CHAT again at its end; the
// cursor is left as a full block; colours are the caller's.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

int CHAT(Context& ctx);

void registerNotePadRoutines(Registry& r);

}  // namespace pos
