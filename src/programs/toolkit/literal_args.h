#pragma once
// Arguments written on a command line as literals: "text" (or any word that is
// no other literal), 12.5, .T., .F., NIL, dates as 2024-03-05.
#include <string_view>

#include "platform/value/value.h"

namespace pos {

Value parseLiteral(std::string_view word);

}  // namespace pos
