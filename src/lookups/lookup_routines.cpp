#include "lookups/lookup_routines.h"

#include "lookups/code_lookups.h"
#include "lookups/record_navigation.h"

namespace pos {

void registerLookupRoutines(Registry& r) {
  registerCodeLookups(r);
  registerNavigationRoutines(r);
}

}  // namespace pos
