#pragma once
// Rebuilding one index of one table for exclusive use, with a progress frame,
// the table marked afterwards and the end reported in a message box.
#include <string>
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Builds index `ntx` on key expression `fld` from every record of table
// `dbf`. Returns the empty text; the current work area is left empty.
std::string CREA_NTX(Context& ctx, std::string_view dbf, std::string_view fld,
                     std::string_view ntx);

void registerIndexRebuildRoutines(Registry& r);

}  // namespace pos
