/*
 * Registers nine routine names, each of which accepts any arguments and returns the empty value,
 * so calling them has no effect.
 */
#include "console/no_op_routines.h"

#include "platform/runtime/routines.h"

namespace pos {

void registerNoOpRoutines(Registry& r) {
  for (const char* name : {"CLEARSLOW", "WSELECT", "SETKXLAT", "CSETREF", "SHOWTIME", "WMODE",
                           "WBOARD", "WSETSHADOW", "WBOX"}) {
    r.add(name, [](Context&, const Args&) -> Value { return {}; },
          "accepts any arguments and does nothing");
  }
}

}  // namespace pos
