#include "lookups/record_navigation.h"

#include "platform/runtime/routines.h"
#include "platform/table/workspace.h"

namespace pos {

std::string FOWARD(Context& ctx) {
  Workspace& ws = *ctx.tables;
  ws.skip(1);
  if (ws.eof()) ws.goTop();
  return {};
}

std::string BACK(Context& ctx) {
  Workspace& ws = *ctx.tables;
  ws.skip(-1);
  if (ws.bof()) ws.goBottom();
  return {};
}

void registerNavigationRoutines(Registry& r) {
  r.add("FOWARD", [](Context& c, const Args&) -> Value { return FOWARD(c); },
        "FOWARD(): next record of the current area, the first after the last");
  r.add("BACK", [](Context& c, const Args&) -> Value { return BACK(c); },
        "BACK(): previous record of the current area, the last before the first");
}

}  // namespace pos
