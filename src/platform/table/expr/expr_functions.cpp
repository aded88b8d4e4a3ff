/*
 * Holds the table that the parser resolves call names against, plus the typed argument accessors
 * the implementations use. findFunction returns a table entry, and the evaluator later calls that
 * entry's impl with a CallArgs. Each accessor checks the argument's type; on a mismatch it throws
 * through the evaluator, so the message names the function, the argument and the whole expression.
 */
#include "platform/table/expr/expr_functions.h"

#include <array>
#include <climits>
#include <cmath>
#include <string>

namespace pos::expr {

namespace {

// Names are upper case, and TRIM shares fnRtrim with RTRIM. The parser checks each call against
// the entry's min and max argument counts.
constexpr std::array kFunctions = {
    FunctionDef{"ABS", 1, 1, fnAbs},     FunctionDef{"ALLTRIM", 1, 1, fnAlltrim},
    FunctionDef{"ASC", 1, 1, fnAsc},     FunctionDef{"AT", 2, 2, fnAt},
    FunctionDef{"CHR", 1, 1, fnChr},     FunctionDef{"CTOD", 1, 1, fnCtod},
    FunctionDef{"DAY", 1, 1, fnDay},     FunctionDef{"DTOC", 1, 1, fnDtoc},
    FunctionDef{"DTOS", 1, 1, fnDtos},   FunctionDef{"EMPTY", 1, 1, fnEmpty},
    FunctionDef{"INT", 1, 1, fnInt},     FunctionDef{"LEFT", 2, 2, fnLeft},
    FunctionDef{"LEN", 1, 1, fnLen},     FunctionDef{"LOWER", 1, 1, fnLower},
    FunctionDef{"LTRIM", 1, 1, fnLtrim}, FunctionDef{"MAX", 2, 2, fnMax},
    FunctionDef{"MIN", 2, 2, fnMin},     FunctionDef{"MONTH", 1, 1, fnMonth},
    FunctionDef{"PADC", 2, 3, fnPadc},   FunctionDef{"PADL", 2, 3, fnPadl},
    FunctionDef{"PADR", 2, 3, fnPadr},   FunctionDef{"REPLICATE", 2, 2, fnReplicate},
    FunctionDef{"RIGHT", 2, 2, fnRight}, FunctionDef{"ROUND", 2, 2, fnRound},
    FunctionDef{"RTRIM", 1, 1, fnRtrim}, FunctionDef{"SPACE", 1, 1, fnSpace},
    FunctionDef{"STR", 1, 3, fnStr},     FunctionDef{"SUBSTR", 2, 3, fnSubstr},
    FunctionDef{"TRIM", 1, 1, fnRtrim},  FunctionDef{"UPPER", 1, 1, fnUpper},
    FunctionDef{"VAL", 1, 1, fnVal},     FunctionDef{"YEAR", 1, 1, fnYear},
};

constexpr size_t kMinAbbreviation = 4;

}  // namespace

const FunctionDef* findFunction(std::string_view upperName) {
  for (const FunctionDef& f : kFunctions) {
    if (f.name == upperName) return &f;
  }
  // Exact names are tried first, so a full name is never ambiguous. After that, a prefix of four
  // or more letters must match exactly one entry: "SUBS" finds SUBSTR, while a prefix matching two
  // entries gives nullptr.
  if (upperName.size() < kMinAbbreviation) return nullptr;
  const FunctionDef* found = nullptr;
  for (const FunctionDef& f : kFunctions) {
    if (f.name.starts_with(upperName)) {
      if (found) return nullptr;
      found = &f;
    }
  }
  return found;
}

void CallArgs::wrong(int i, char expected) const {
  std::string what = "Argument ";
  // Positions are shown 1-based: `Argument 2 of LEFT must be N, not C`.
  what += std::to_string(i + 1);
  what += " of ";
  what += fn_.name;
  what += " must be ";
  what += expected;
  what += ", not ";
  what += v_[i].typeLetter();
  ev_.fail(what);
}

const std::string& CallArgs::text(int i) const {
  if (!v_[i].isChar()) wrong(i, 'C');
  return v_[i].str();
}

double CallArgs::number(int i) const {
  if (!v_[i].isNumber()) wrong(i, 'N');
  return v_[i].num();
}

Date CallArgs::date(int i) const {
  if (!v_[i].isDate()) wrong(i, 'D');
  return v_[i].date();
}

int CallArgs::integer(int i) const {
  // The type is checked by number first. Then 3.9 gives 3, -3.9 gives -3, NaN gives 0 and 1e20
  // gives INT_MAX.
  const double n = std::trunc(number(i));
  if (std::isnan(n)) return 0;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

}  // namespace pos::expr
