/*
 * Builds the two failure messages of the expression code and throws each one as an RtError tagged
 * with the operation "expression", so neither function ever returns.
 */
#include "platform/table/expr/expr_error.h"

namespace pos::expr {

namespace {
constexpr const char* kOperation = "expression";
}

void syntaxError(std::string_view text, std::string_view detail) {
  std::string d = "Syntax error in expression \"";
  d.append(text).append("\": ").append(detail);
  throw RtError(std::move(d), kOperation);
}

void evalError(std::string_view text, std::string_view what) {
  std::string d(what);
  d.append(" in expression \"").append(text).append("\"");
  throw RtError(std::move(d), kOperation);
}

}  // namespace pos::expr
