#pragma once
// The exploding box and its two final frames.
//
// KOTAK grows a red single-line frame (R/N) out of the centre, then draws
// KOTAK1's box and a shadow, and gives the caller's colour back. KOTAK1 clears
// the rectangle and frames it in Gr+/n (w/n monochrome) and leaves that colour
// set; KOTAK2 does the same in GR+/1 on any display and restores the colour.
// Each returns 0 and leaves the cursor on the first inner cell.
//
// A frame on a rectangle one row high or one column wide, or on a single
// cell, is the box string drawn as the screen draws any box: later bytes win
// where cells coincide, so a one-row frame shows its bottom edge (└──┘), a
// one-column frame its right side between ┐ and └, and one cell └.
#include <optional>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// MODE 1, 2 or 3 (table in frame_styles.h); anything else is 1.
void KOTAK1(Context& ctx, int top, int left, int bottom, int right, int mode);
void KOTAK2(Context& ctx, int top, int left, int bottom, int right, int mode);
// Each intermediate frame is presented as it is drawn (no pause, so the
// growth costs nothing), which lets a recording display see every step.
// shadowAttr: the attribute of the shadow cells (column left - 1 from row
// top + 1 to bottom + 1, and row bottom + 1 from column left to right - 1),
// whose characters stay; none when absent. Shadow cells off the screen are
// left out.
void KOTAK(Context& ctx, int top, int left, int bottom, int right, int mode,
           std::optional<int> shadowAttr);

void registerKotakRoutines(Registry& r);

}  // namespace pos
