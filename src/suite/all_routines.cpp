/*
 * Fills one registry with every routine group the suite offers: tables, index rebuild, console,
 * lookups, reports and the toolkit exercise routines. Runtimes and tests both start from this one
 * call.
 */
#include "suite/app_context.h"
#include "suite/toolkit_exercises.h"
#include "console/console_routines.h"
#include "lookups/lookup_routines.h"
#include "platform/runtime/routines.h"
#include "reports/report_routines.h"
#include "tables/index_rebuild.h"
#include "tables/table_routines.h"

namespace pos {

void registerAllRoutines(Registry& r) {
  registerTableRoutines(r);
  registerIndexRebuildRoutines(r);
  registerConsoleRoutines(r);
  registerLookupRoutines(r);
  registerReportRoutines(r);
  registerToolkitExercises(r);
}

}  // namespace pos
