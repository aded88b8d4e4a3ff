#pragma once
// AFTERDAK, the unattended stock display: after five seconds without a key it
// lists, scrolling without end, the stock of the items whose code begins with
// "01" and that have a quantity, changing colour at every new round, until a
// key is pressed. That key is handed to the caller as the next key read (a
// key within the first five seconds hands over character 0 instead).
//
// It leaves the screen and colour as it found them, the cursor hidden and no
// table open in any work area, the caller's included. It sets the caller's
// I, L, C, CLR, SCR and HIT when the caller has them.
//
// Decided where the routine of old left it open:
// - Keys are handed back with their own code, also those outside 0..255
//   (F6 stays F6 rather than becoming character 251).
// - A bound hot key runs its handler in the five-second wait and in the
//   display's poll, as in any key wait; the wait goes on to the end of its
//   five seconds and the display goes on; neither ends on a hot key.
// - When indistk or mastpos cannot be opened the routine draws nothing, closes
//   all tables and hands over character 0, as after an early key.
// - Each row is shown, then the display pauses kRowPauseUs on the clock.
#include <cstdint>
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

inline constexpr int64_t kRowPauseUs = 150'000;
inline constexpr std::string_view kStockFilter =
    "subs(i_sku,1,2)=\"01\".AND.(i_krt<>0.OR.i_box<>0.OR.i_pcs<>0)";

void AFTERDAK(Context& ctx);

void registerStockDisplayRoutines(Registry& r);

}  // namespace pos
