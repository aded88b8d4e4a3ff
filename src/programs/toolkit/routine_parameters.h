#pragma once
// What each public routine takes and gives back, as `toolkit call` reads its
// arguments and `toolkit help NAME` shows it: every parameter with its kind,
// the result, and what the routine hands back through caller variables or
// the keyboard buffer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace pos {

// Text: a word is the text as typed (a code keeps its leading zeros).
// Any: a word is read as a literal (number, logical, date, NIL, else text).
enum class ParamKind { Text, Number, Logical, Date, Any };

struct Param {
  const char* name;
  ParamKind kind;
};

struct RoutineShape {
  std::vector<Param> params;
  // Parameters after the listed ones: another of the last kind (a variadic
  // routine), or none accepted beyond them when false.
  bool moreOfLast = false;
  const char* returns = "nothing";
  const char* handsBack = "";  // caller variables, keys; empty: nothing
};

// The shape of a routine; a routine not listed takes any literals.
const RoutineShape* routineShape(std::string_view name);
// Every routine the table describes, for checks against the registry.
std::vector<std::string> describedRoutines();

const char* kindName(ParamKind k);

// The argument `word` for parameter `index` of routine `name`: a value of
// the parameter's kind, or an error naming the routine and the parameter.
// A word in double quotes is a text for any parameter that takes one.
struct TypedArg {
  std::optional<Value> value;
  std::string error;
};
TypedArg typeArgument(std::string_view name, size_t index, std::string_view word);

// The lines of `toolkit help NAME`: the summary, then parameters, result
// and what the routine hands back.
std::string describeRoutine(std::string_view name, const std::string& summary);

}  // namespace pos
