/*
 * Returns the version text fixed at build time, which the library test checks against the major,
 * minor and patch macros.
 */
#include <posconsole/version.h>

namespace pos {

const char* version() { return POSCONSOLE_VERSION; }

}  // namespace pos
