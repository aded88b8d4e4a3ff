#pragma once
// Ending the program from inside a routine, in order: the exit hooks run
// (pending table writes, terminal restored), then the message goes to
// standard error, where the user still reads it once the screen is gone.
#include <string_view>

namespace pos {

[[noreturn]] void endProgram(int status, std::string_view message);

}  // namespace pos
