/*
 * Registers every routine of the lookups layer by calling each module's own registration function
 * on the one registry, reveal and record navigation included.
 */
#include "lookups/lookup_routines.h"

#include "lookups/carton_entry.h"
#include "lookups/code_lookups.h"
#include "lookups/date_change.h"
#include "lookups/dates_and_clock.h"
#include "lookups/delete_file.h"
#include "lookups/quantity_formats.h"
#include "lookups/record_navigation.h"
#include "lookups/reveal.h"

namespace pos {

void registerLookupRoutines(Registry& r) {
  registerCodeLookups(r);
  registerNavigationRoutines(r);
  registerQuantityFormats(r);
  registerRevealRoutines(r);
  registerDateRoutines(r);
  registerDeleteFile(r);
  registerDateChange(r);
  registerCartonEntry(r);
}

}  // namespace pos
