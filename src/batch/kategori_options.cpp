/*
 * Parses the category job's command-line options into a mode and builds the text the job prints:
 * its usage text, a count of items per code with a total, and rows of changed items under a
 * header. The formatters pad columns to fixed widths with snprintf.
 */
#include "batch/kategori_options.h"

#include <cstdio>

namespace pos {

KategoriArgs parseKategoriArgs(const std::vector<std::string>& args) {
  KategoriArgs out;
  // Options are read left to right and the first help or unknown one returns at once, so "--bogus
  // --help" gives Invalid and "--dry-run --help" gives Help.
  for (const auto& a : args) {
    KategoriMode m;
    if (a == "--help" || a == "-h")
      return {KategoriMode::Help, {}};
    else if (a == "--dry-run")
      m = KategoriMode::DryRun;
    else if (a == "--unattended")
      m = KategoriMode::Unattended;
    else
      return {KategoriMode::Invalid, "unknown option \"" + a + "\""};
    // A mode other than Interactive is already set, so a different second mode conflicts.
    // Repeating the same option passes because m equals that mode.
    if (out.mode != KategoriMode::Interactive && out.mode != m)
      return {KategoriMode::Invalid, "--dry-run and --unattended exclude each other"};
    out.mode = m;
  }
  return out;
}

std::string kategoriHelp() {
  return "Usage: kategori [--dry-run | --unattended | --help]\n"
         "\n"
         "Recomputes the category code (M_VEND) of every item of MASTPOS in the\n"
         "current folder, from the default 9999, the item's group (GROUP), the\n"
         "barcode assignments (PETAKOD, index B rebuilt) and the built-in name\n"
         "rules. Every change is made under a record lock, so other workstations\n"
         "can keep working on the same tables.\n"
         "\n"
         "  (no option)    the job in the terminal: a key to start, a key to end\n"
         "  --dry-run      shows the items whose code would change and a count per\n"
         "                 code; opens the tables read-only, locks no record, does not\n"
         "                 rebuild index B and changes no file\n"
         "  --unattended   the same job without a terminal and without key waits,\n"
         "                 for scheduled runs; prints a count per code. Exit status\n"
         "                 0 done, 2 a table is in use by another program, 1 any\n"
         "                 other error (on standard error)\n"
         "  --help         this text\n";
}

// Rows follow the map's key order, so {"A1":2,"9999":3} prints "9999  3", then "A1    2", then
// "total 5".
std::string formatCodeCounts(const std::map<std::string, long>& counts) {
  std::string s = "code  items\n";
  long total = 0;
  char line[64];
  for (const auto& [code, n] : counts) {
    std::snprintf(line, sizeof line, "%-4s  %ld\n", code.c_str(), n);
    s += line;
    total += n;
  }
  std::snprintf(line, sizeof line, "total %ld\n", total);
  return s + line;
}

std::string changeHeader() {
  char line[128];
  std::snprintf(line, sizeof line, "%-10s %-30s %-4s -> %-4s  %s\n", "item", "name", "old", "new",
                "decided by");
  return line;
}

std::string formatChange(const CategoryOutcome& o) {
  char line[256];
  std::snprintf(line, sizeof line, "%-10s %-30s %-4s -> %-4s  ", o.item.c_str(), o.name.c_str(),
                o.oldCode.c_str(), o.newCode.c_str());
  // decidedBy is appended after the fixed buffer, so only the first four columns can be cut at 255
  // bytes.
  return line + o.decidedBy + "\n";
}

}  // namespace pos
