// dbftool: looks into the shop's tables and indexes from the shell, for the
// person who looks after the shop's computers and for scripted checks.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dbftool_commands.h"
#include "platform/runtime/interrupt.h"

namespace {

const char* kHelp =
    "Usage: dbftool COMMAND ...\n"
    "Tables and indexes are found without regard to letter case; \".dbf\" and\n"
    "\".ntx\" may be left out. Tables are opened shared and read whatever their\n"
    "first byte (the file-signature mark is reported and left as it is).\n"
    "\n"
    "  info TABLE               fields (name, type, width, decimals), record count,\n"
    "                           first byte and whether the table is marked\n"
    "  dump TABLE [--index NTX] a header line, then one line per record (record\n"
    "                           number, '*' when deleted, each field's stored text),\n"
    "                           tab-separated, in record order or index order\n"
    "  seek TABLE NTX KEY       the first entry whose key begins with KEY, as a dump\n"
    "                           line; \"not found\" and status 1 when there is none\n"
    "  index TABLE EXPR OUT     build index OUT(.ntx) on the key expression EXPR\n"
    "  check TABLE NTX          verify an index against its table; status 0 when\n"
    "                           sound, otherwise the faults and status 1\n"
    "  mark TABLE / unmark TABLE  set (0x1A) or clear (0x03) the first-byte mark\n"
    "  demo DIR [--items N] [--seed S]\n"
    "                           write the demo shop (tables and indexes) into DIR\n"
    "\n"
    "Exit status: 0 success, 1 a check failed or a key was not found, 2 bad\n"
    "arguments or an unreadable file.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  if (a[0] == "--help" || a[0] == "-h" || a[0] == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // A quit signal ends a long command (an index build, a dump) at its next
  // interrupt point, never halfway through writing an index.
  pos::catchQuitSignals();
  return pos::runDbftool(a);
}
