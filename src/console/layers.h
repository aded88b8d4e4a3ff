#pragma once
// The screen layer stack: NO_LYR counts pushed layers, WO1..WO9 hold the whole
// screen as it was when the layer of that depth was pushed. Depths outside
// 1..9 save and restore nothing.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

// The toolkit's standard frame, ╒═╕│╛═╘│ with a blank fill.
inline constexpr char kStandardFrame[] = "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3 ";

// Pushes a layer and clears the region; cursor at (top, left).
void WOPEN(Context& ctx, int top, int left, int bottom, int right);
// Pops the top layer, restoring the whole screen (cells only, not colour or cursor).
void WCLOSE(Context& ctx);
// Restores the whole screen from LYR1; the stack is not touched.
void WCLOSE1(Context& ctx);

void registerLayerRoutines(Registry& r);

}  // namespace pos
