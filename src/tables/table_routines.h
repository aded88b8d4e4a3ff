#pragma once
// Opening shared tables with retries, record and file locks, appends, and the
// file-signature mark in a table's first byte. All act on the current work
// area and leave it current; they show nothing. Their waits read the
// keyboard: a key ends the current wait early and is consumed.
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Opens `file` (".dbf" added) in the current area, exclusive when `exclusive`,
// else in the default mode: wait seconds (0 = no limit, negative = no attempt),
// one attempt a second. Clears the mark first. True when the table is open.
bool NET_USE(Context& ctx, std::string_view file, bool exclusive, double wait);
// Locks the current record; attempt, then half-second waits.
bool REC_LOCK(Context& ctx, double wait);
// Locks the whole table; half-second wait, then attempt.
bool FIL_LOCK(Context& ctx, double wait);
// Appends a blank record, which becomes current and locked.
bool ADD_REC(Context& ctx, double wait);
// Sets (0x1A) or clears (0x03) the mark in the first byte of `file` (name with
// extension) when that byte is 0x03, 0x04 or 0x1A; true when it was written.
bool KUNCI(Context& ctx, std::string_view file, bool mark);

void registerTableRoutines(Registry& r);

}  // namespace pos
