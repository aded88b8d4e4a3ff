#pragma once
// The standard message box on rows 21 to 23 and its centred text line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Shows up to three texts centred on row 22 (each over the previous), sounds
// the tone and waits for a key; leaves colour as it was, cursor a full block
// and the layer stack as it found it. No text: "Press any key to continue ...";
// more than three: no text at all.
std::string MESS(Context& ctx, const std::vector<std::string>& texts);
// Writes the text on row 22 at column (76 - length) / 2, cursor hidden.
void SAYSPREAD(Context& ctx, std::string_view text);

// Writes text at (row, col) with what falls left of column 0 cut off.
void sayClipped(Context& ctx, int row, int col, std::string_view text);
// Floor division, for centring texts longer than their box.
inline int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void registerMessageRoutines(Registry& r);

}  // namespace pos
