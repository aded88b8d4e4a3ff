#pragma once
#include <posconsole/runtime.h>

namespace pos {

// Whether the terminal named by TERM can take the 25x80 screen: cursor
// addressing, which a "dumb" terminal, or none named, does not have.
bool terminalCanAddress();

}  // namespace pos
