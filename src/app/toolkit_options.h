#pragma once
// The command line of `toolkit call`: options between `call` and the first
// routine name, holding for the whole run, then NAME ARG... [-- NAME ARG...].
// Every option is one row of the table in toolkit_options.cpp (name, value,
// help line, how it is read), so the help text and the parser never differ.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/routines.h"

namespace pos {

struct ToolkitCall {
  std::string name;
  Args args;
};

struct ToolkitOptions {
  std::vector<ToolkitCall> calls;
  std::vector<int> keys;  // --keys: typed ahead, before the first call
};

// Parses the words after `call`; an error text when they are off.
std::optional<std::string> parseToolkitCall(const std::vector<std::string>& words,
                                            ToolkitOptions& out);
// The options' help lines, for `toolkit --help`.
std::string toolkitOptionsHelp();

}  // namespace pos
