#pragma once
// Stepping through the current work area in controlling-index order under its
// filter, wrapping at both ends. Each returns "".
#include <string>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Next record; past the last, the first. An area with no visible record ends
// at end of file.
std::string FOWARD(Context& ctx);
// Previous record; before the first, the last.
std::string BACK(Context& ctx);
// Asks OK(" Delete"); on Yes locks the record with REC_LOCK(0) (waiting as
// long as another holds it), marks it deleted, unlocks the area and moves on
// as FOWARD does. At end of file there is no record: nothing is asked, locked
// or deleted.
std::string ERASER(Context& ctx);

void registerNavigationRoutines(Registry& r);

}  // namespace pos
