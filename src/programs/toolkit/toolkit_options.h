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
#include "platform/value/date.h"

namespace pos {

struct ToolkitCall {
  std::string name;
  Args args;                       // each word read as a literal
  std::vector<std::string> words;  // the arguments as typed
};

struct ToolkitOptions {
  std::vector<ToolkitCall> calls;
  std::string wavFile;  // --wav: every tone into this file instead of the speaker
  bool hold = false;    // --hold: the screen stays after the last call until a key
  std::string shop;  // --shop: folder to run in, with the shop's tables open
  Date today;        // --today: the wall clock's date; empty: the real one
  // --set NAME=LITERAL: public variables set before the first call, printed after the last.
  std::vector<std::pair<std::string, Value>> sets;
  // --printer NAME: the printer channel open on it during the run.
  std::string printer;
  // --exclusive TABLE: tables held open exclusively for the run, as by another program.
  std::vector<std::string> exclusiveTables;
  std::vector<int> keys;  // --keys: typed ahead, before the first call
};

// Parses the words after `call`; an error text when they are off.
std::optional<std::string> parseToolkitCall(const std::vector<std::string>& words,
                                            ToolkitOptions& out);
// The options' help lines, for `toolkit --help`.
std::string toolkitOptionsHelp();

}  // namespace pos
