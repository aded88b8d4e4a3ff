// dbftool: looks into the shop's tables and indexes from the shell, for the
// person who looks after the shop's computers and for scripted checks. The
// commands and their help texts are one table in dbftool_commands.cpp.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "programs/dbftool/dbftool_commands.h"
#include "suite/standard_output.h"
#include "suite/version.h"
#include "platform/os/shown_name.h"
#include "platform/runtime/interrupt.h"

int main(int argc, char** argv) try {
  pos::checkStandardOutputAtExit("dbftool");
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) {
    std::fputs(pos::dbftoolHelp().c_str(), stderr);
    return 2;
  }
  if (a[0] == "--help" || a[0] == "-h") {
    std::fputs(pos::dbftoolHelp().c_str(), stdout);
    return 0;
  }
  if (a[0] == "--version") {
    std::printf("dbftool %s\n", pos::kVersion);
    return 0;
  }
  if (a[0] == "help") {
    if (a.size() == 1) {
      std::fputs(pos::dbftoolHelp().c_str(), stdout);
      return 0;
    }
    const std::string help = pos::dbftoolCommandHelp(a[1]);
    if (help.empty()) {
      std::fprintf(stderr, "dbftool: unknown command \"%s\" (try dbftool --help)\n", pos::shownName(a[1]).c_str());
      return 2;
    }
    std::fputs(help.c_str(), stdout);
    return 0;
  }
  // A quit signal ends a long command (an index build, a dump) at its next
  // interrupt point, never halfway through writing an index.
  pos::catchQuitSignals();
  return pos::runDbftool(a);
} catch (const std::exception& e) {
  // Every failure the commands foresee has its message; this is the rest.
  std::fprintf(stderr, "dbftool: %s\n", pos::shownMessage(e.what()).c_str());
  return 1;
} catch (...) {
  std::fputs("dbftool: unknown failure\n", stderr);
  return 1;
}
