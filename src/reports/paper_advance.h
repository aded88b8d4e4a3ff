#pragma once
// EJEK, on F9: moves the printer's paper to row 11 of the form by the printer
// channel's positioning rule, from the row and column counters that earlier
// printing left (nothing when already on row 11; CR LF down to it; a form
// feed first when past it), then counts that place as row 0, column 0.
// The channel is opened on the device or file named by the caller's PRNT
// (a file is replaced, never a table, an index or a file the program has
// open) and closed again; nothing is shown on the screen. A PRNT that holds
// no text is an error naming the value it holds.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

inline constexpr int kEjectRow = 11;

void EJEK(Context& ctx);

void registerPaperAdvanceRoutines(Registry& r);

}  // namespace pos
