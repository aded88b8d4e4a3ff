#pragma once
// How the expression code reports failures: every error names the whole
// expression text, so a bad key expression in an index file or a filter typed
// by the user can be found from the message alone.
#include <string>
#include <string_view>

#include "platform/runtime/error.h"

namespace pos::expr {

// `Syntax error in expression "TEXT": DETAIL`
[[noreturn]] void syntaxError(std::string_view text, std::string_view detail);
// `WHAT in expression "TEXT"`
[[noreturn]] void evalError(std::string_view text, std::string_view what);

}  // namespace pos::expr
