#pragma once
// CARIPCS: a quantity received or sent by the carton, entered as pieces per
// carton, carton price, cartons and loose pieces.
#include "platform/runtime/context.h"
#include "platform/value/value.h"

namespace pos {

class Registry;

// Reads the caller's HRGKRT (the piece price; a missing variable is the
// general error naming it) and sets KRTPCS, KRTTRM, PCSTRM, then after Yes to
// "Benar?" PCS (pieces in all), COS and SEL (the confirmed carton price per
// piece, 0 for 0 pieces per carton), puts Enter in the keyboard buffer and
// returns 0. Esc at the end of the second reading returns NIL and changes
// neither PCS, COS, SEL nor the buffer. After No the form starts again at
// the first field; the carton price then follows a changed pieces-per-carton
// at the piece price last shown (shown carton price / pieces per carton).
// Leaves the cursor a full block and the colour as it was.
Value CARIPCS(Context& ctx);

void registerCartonEntry(Registry& r);

}  // namespace pos
