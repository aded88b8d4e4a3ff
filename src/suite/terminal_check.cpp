/*
 * Reads TERM: unset, empty or "dumb" means no cursor addressing; any other name is taken as able.
 */
#include <cstdlib>
#include <cstring>

#include "suite/app_context.h"

namespace pos {

bool terminalCanAddress() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

}  // namespace pos
