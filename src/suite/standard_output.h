#pragma once
// What a program prints on standard output is part of its result: a full
// disk or a closed pipe must not leave a truncated listing behind status 0.
// At exit the output is flushed and closed; a failure says so in one line on
// standard error and turns the exit status into 1, as the GNU tools do. Ends
// that skip the exit handlers (signals, fatal errors) have their own status.
#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace pos {

namespace standard_output_detail {

inline const char* gProgram = "";

inline void closeAtExit() {
  std::cout.flush();
  const bool failedBefore = std::ferror(stdout) != 0;
  const bool pending = __fpending(stdout) != 0;
  int error = 0;
  if (std::fflush(stdout) != 0) error = errno;
  // The descriptor, not the stream: later exit steps may still touch stdout.
  // An output closed before the program started is no failure unless
  // something was to be written to it.
  if (::close(STDOUT_FILENO) != 0 && error == 0 && (errno != EBADF || pending)) error = errno;
  if (!failedBefore && error == 0) return;
  if (error != 0)
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", gProgram,
                 std::strerror(error));
  else
    std::fprintf(stderr, "%s: cannot write the standard output\n", gProgram);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace standard_output_detail

// Call first thing in main.
inline void checkStandardOutputAtExit(const char* program) {
  standard_output_detail::gProgram = program;
  std::atexit(standard_output_detail::closeAtExit);
}

}  // namespace pos
