// dbftool: looks into the shop's tables and indexes from the shell, for the
// person who looks after the shop's computers and for scripted checks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dbftool_commands.h"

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
    "  index TABLE EXPR OUT [--force]\n"
    "                           build index OUT(.ntx) on the key expression EXPR;\n"
    "                           never over a table, and over an index on another\n"
    "                           key only with --force\n"
    "  check TABLE NTX          verify an index against its table; status 0 when\n"
    "                           sound, otherwise the faults and status 1\n"
    "  mark TABLE / unmark TABLE  set (0x1A) or clear (0x03) the first-byte mark\n"
    "  demo DIR [--items N] [--seed S] [--force]\n"
    "                           write the demo shop (tables and indexes) into DIR;\n"
    "                           a folder that holds tables only with --force\n"
    "\n"
    "Words beginning with \"-\" are options, never names.\n"
    "Exit status: 0 success, 1 a check failed, a file is damaged or a key was\n"
    "not found, 2 bad arguments or a file that cannot be read or written.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  if (a[0] == "help" || std::find(a.begin(), a.end(), "--help") != a.end() ||
      std::find(a.begin(), a.end(), "-h") != a.end()) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  return pos::runDbftool(a);
}
