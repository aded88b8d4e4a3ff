#pragma once
// Boxes that grow from their centre, one cell each way per step, and the
// titled box built on them. Neither waits between steps; each step is
// presented as it is drawn, so a recording display sees all of them while
// the terminal only receives the changed cells.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Grows the box of `style` (1 to 8, table in frame_styles.h) with `fill`
// (nullopt or "": frames only, the interior kept; otherwise its first byte
// fills), then draws it on the full rectangle. Gr+/n on a colour display,
// the caller's colour on a monochrome one; the caller's colour is restored.
// Cursor on the first inner cell. Returns true; a style outside 1 to 8 is an
// error for the general error handling whose default draws nothing and
// gives false.
bool T_BOX(Context& ctx, int top, int left, int bottom, int right, int style,
           std::optional<std::string_view> fill);
// T_BOX style 2 with a space fill, a ╠═╣ line on row top + 2 and the title on
// row top + 1 at left + ⌈(right - left - length) / 2⌉ in bg+/n; colour restored.
bool T_BTITLE(Context& ctx, int top, int left, int bottom, int right, std::string_view title);

void registerGrowingBoxRoutines(Registry& r);

}  // namespace pos
