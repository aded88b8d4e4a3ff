#pragma once
// OW: a titled window on its own screen layer, which the caller takes away
// with WCLOSE.
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

enum class WindowFrame { Single, Double };

// Pushes a layer (WOPEN), draws the frame with a space fill in gr+/n (w/n
// monochrome), the title on row top + 1 at left + ⌊(right - left - length) / 2⌋
// in bg+/n, and a separator as wide as the window on row top + 2 (and on
// bottom - 2 with `footer`) in Gr+/n. A title that would cover a side is cut
// to the inner width. Leaves Gr+/n (w/n) set and one more layer pushed.
void OW(Context& ctx, int top, int left, int bottom, int right, std::string_view title,
        WindowFrame frame, bool footer);

void registerTitledWindowRoutines(Registry& r);

}  // namespace pos
