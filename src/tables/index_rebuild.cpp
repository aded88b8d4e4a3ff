/*
 * Rebuilds one index on a table opened exclusively: it checks that the table file exists, opens it
 * with a five-second retry, shows a framed progress line while the index is built, closes the
 * table, sets its mark and reports the end in a message box. Failing checks only show a message
 * and return.
 */
#include "tables/index_rebuild.h"

#include "console/layers.h"
#include "console/message_box.h"
#include "platform/os/file_system.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

std::string CREA_NTX(Context& ctx, std::string_view dbf, std::string_view fld,
                     std::string_view ntx) {
  const std::string table(dbf);
  // A missing file is reported before any open, so no work area is touched.
  if (!ctx.fs->resolve(table + ".dbf")) {
    MESS(ctx, {"File " + table + ".dbf not found ..."});
    return {};
  }
  NET_USE(ctx, table, true, 5);  // clears the mark before its first attempt
  if (ctx.tables->netErr()) {
    MESS(ctx, {"File " + table + ".dbf in used, please retry later"});
    return {};
  }
  WOPEN(ctx, 13, 6, 15, 75);
  ctx.screen->box(13, 6, 15, 75, kStandardFrame);
  ctx.screen->say(14, 23, " *** Indexing File : " + table + ".dbf" + " *** ");
  presentNow(ctx);  // shown while the index is built
  // The table is closed before KUNCI marks its first byte, leaving the current work area empty.
  ctx.tables->createIndex(ntx, fld);
  ctx.tables->close();
  KUNCI(ctx, table + ".dbf", true);
  MESS(ctx, {"End Of Indexing"});
  // Closes the progress window WOPEN opened, after the message has been acknowledged.
  WCLOSE(ctx);
  return {};
}

void registerIndexRebuildRoutines(Registry& r) {
  // Missing arguments become empty texts.
  r.add("CREA_NTX", [](Context& c, const Args& a) -> Value {
    return CREA_NTX(c, arg(a, 0).strOr(""), arg(a, 1).strOr(""), arg(a, 2).strOr(""));
  }, "CREA_NTX(table, key expression, index): rebuild an index for exclusive use");
}

}  // namespace pos
