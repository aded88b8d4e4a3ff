#include "lookups/record_navigation.h"

#include "console/prompt_routines.h"
#include "platform/runtime/routines.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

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

std::string ERASER(Context& ctx) {
  Workspace& ws = *ctx.tables;
  if (!ws.used()) return {};
  if (!OK(ctx, " Delete")) return {};
  // At end of file the pointer is on no record: Yes has nothing to delete.
  if (ws.eof()) {
    ws.goTop();
    return {};
  }
  REC_LOCK(ctx, 0);  // waits as long as another holds the record
  ws.deleteRecord();
  ws.unlock();
  return FOWARD(ctx);
}

void registerNavigationRoutines(Registry& r) {
  r.add(
      "FOWARD", [](Context& c, const Args&) -> Value { return FOWARD(c); },
      "FOWARD(): next record of the current area, the first after the last");
  r.add(
      "BACK", [](Context& c, const Args&) -> Value { return BACK(c); },
      "BACK(): previous record of the current area, the last before the first");
  r.add(
      "ERASER", [](Context& c, const Args&) -> Value { return ERASER(c); },
      "ERASER(): after Yes to \" Delete\", mark the current record deleted and move on");
}

}  // namespace pos
