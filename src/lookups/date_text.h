#pragma once
// The suite's date text, read at fixed positions: characters 1-2 the day,
// 4-5 the month, 7-10 the year, 9-10 the year's last two digits.
#include <string>

#include "platform/runtime/context.h"
#include "platform/value/date.h"

namespace pos {

// The date in the program's date format when that format is ten characters
// long (dd-mm-yyyy, dd/mm/yyyy), otherwise as dd-mm-yyyy: the fixed positions
// keep their meaning under any format. The empty date gives blanks there.
std::string dateText(const Context& ctx, Date d);

// Characters from..to (1-based, inclusive) of a date text.
inline std::string datePart(const std::string& text, size_t from, size_t to) {
  return from - 1 < text.size() ? text.substr(from - 1, to - from + 1) : std::string();
}

}  // namespace pos
