#pragma once
// The commands of dbftool, callable from tests without a process.
#include <string>
#include <vector>

namespace pos {

// args[0] is the command. Output goes to stdout, messages to stderr.
int runDbftool(const std::vector<std::string>& args);

}  // namespace pos
