#pragma once
// The commands of dbftool, callable from tests without a process.
#include <string>
#include <vector>

namespace pos {

// args[0] is the command. Output goes to stdout, messages to stderr.
int runDbftool(const std::vector<std::string>& args);

// The program's help, made from the table of commands.
std::string dbftoolHelp();
// `dbftool COMMAND --help`; empty for an unknown command.
std::string dbftoolCommandHelp(const std::string& command);

}  // namespace pos
