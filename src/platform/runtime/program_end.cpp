/*
 * Ends the program with the given status, running the exit hooks first and then writing the
 * message as given.
 */
#include "platform/runtime/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime/error.h"

namespace pos {

void endProgram(int status, std::string_view message) {
  runExitHooks();
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace pos
