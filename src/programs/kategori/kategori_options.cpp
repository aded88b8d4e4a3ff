/*
 * Reads kategori's arguments into KategoriArgs. --help and --version are checked first, then one
 * pass reads --max-wait, --shop and the two mode flags, and the first wrong word returns Invalid
 * with the text to show. The file also builds the help text and the fixed-width lines printed by
 * --dry-run and --unattended: one line per changed item under a header, and a count per code with
 * a total.
 */
#include "programs/kategori/kategori_options.h"

#include <cstdio>
#include <optional>

namespace pos {

namespace {
// A whole number of seconds from 1 to 86400, or an error text.
std::optional<std::string> readSeconds(const std::string& text, double& out) {
  // Only digits are accepted, so "-5", "+5" and "1.5" are all refused here.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return "--max-wait needs a whole number of seconds, not \"" + text + "\"";
  // More than five characters is refused before std::stol, including padded values such as
  // "000030". out is written only when the value passes.
  if (text.size() > 5 || std::stol(text) < 1 || std::stol(text) > 86400)
    return "--max-wait takes 1 to 86400 seconds, not " + text;
  out = double(std::stol(text));
  return std::nullopt;
}
}  // namespace

KategoriArgs parseKategoriArgs(const std::vector<std::string>& args) {
  KategoriArgs out;
  // These scans look at every argument before any other check, so "--bogus --help" still shows
  // help, and --help wins over --version.
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return {KategoriMode::Help, {}};
  for (const auto& a : args)
    if (a == "--version") return {KategoriMode::Version, {}};
  bool maxWaitGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    KategoriMode m;
    if (a == "--max-wait" || a.starts_with("--max-wait=")) {
      std::string value;
      // "--max-wait" is ten characters, so anything longer is the "--max-wait=N" form with its
      // value from index 11. The bare form takes the next argument whatever it is, so "--max-wait
      // --dry-run" is refused as not a number.
      if (a.size() > 10) {
        value = a.substr(11);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return {KategoriMode::Invalid, "--max-wait needs a number of seconds"};
      }
      // A repeated --max-wait replaces the earlier value.
      if (auto err = readSeconds(value, out.maxWait)) return {KategoriMode::Invalid, *err};
      maxWaitGiven = true;
      continue;
    } else if (a == "--shop" || a.starts_with("--shop=")) {
      // "--shop" is six characters, so "--shop=DIR" gives DIR from index 7. "--shop=" gives an
      // empty folder, which the next check refuses.
      if (a.size() > 6) {
        out.shop = a.substr(7);
      } else if (i + 1 < args.size()) {
        out.shop = args[++i];
      } else {
        return {KategoriMode::Invalid, "--shop needs the shop's data folder"};
      }
      if (out.shop.empty()) return {KategoriMode::Invalid, "--shop needs the shop's data folder"};
      continue;
    } else if (a == "--dry-run")
      m = KategoriMode::DryRun;
    else if (a == "--unattended")
      m = KategoriMode::Unattended;
    else if (!a.starts_with("-"))
      return {KategoriMode::Invalid, "unknown option \"" + a + "\"; a shop's folder is given as --shop " + a};
    else
      return {KategoriMode::Invalid, "unknown option \"" + a + "\""};
    // While the mode is still Interactive any mode flag is taken. Repeating the same flag passes,
    // but mixing --dry-run and --unattended is refused.
    if (out.mode != KategoriMode::Interactive && out.mode != m)
      return {KategoriMode::Invalid, "--dry-run and --unattended exclude each other"};
    out.mode = m;
  }
  // This is checked after the loop, so "--max-wait 5 --dry-run" is refused just like the other
  // order.
  if (maxWaitGiven && out.mode == KategoriMode::DryRun)
    return {KategoriMode::Invalid, "--max-wait is for the job; --dry-run locks no record"};
  return out;
}

std::string kategoriHelp() {
  return "Usage: kategori [--dry-run | --unattended] [--max-wait SECONDS] [--shop DIR]\n"
         "       kategori --help | --version\n"
         "\n"
         "Recomputes the category code (M_VEND) of every item of MASTPOS in the\n"
         "shop's data folder, from the default 9999, the item's group (GROUP), the\n"
         "barcode assignments (PETAKOD, index B rebuilt) and the built-in name\n"
         "rules. Every change is made under a record lock, so other workstations\n"
         "can keep working on the same tables.\n"
         "\n"
         "  (no option)    the job in the terminal: a key to start, a key to end\n"
         "  --dry-run      shows the items whose code would change and a count per\n"
         "                 code; opens the tables read-only, locks no record, does not\n"
         "                 rebuild index B and changes no file\n"
         "  --unattended   the same job without a terminal and without key waits,\n"
         "                 for scheduled runs; prints \"N of M items changed\" and a\n"
         "                 count per code. A record lock waited for more than 10 s\n"
         "                 is named once on standard error; the job keeps waiting\n"
         "  --max-wait SECONDS\n"
         "                 give up a record lock not had within SECONDS: the run\n"
         "                 ends with status 2, what it wrote so far kept\n"
         "  --shop DIR     the shop's data folder (the folder of MASTPOS.dbf);\n"
         "                 without it the current folder\n"
         "  --help         this text\n"
         "  --version      the program's version\n"
         "\n"
         "The job in the terminal needs one with cursor addressing (TERM set, not\n"
         "\"dumb\") of at least 80x25.\n"
         "\n"
         "Exit status: 0 done; 2 a table in use by another program or a lock given\n"
         "up (\"... in used, please retry later...\"), also in the terminal; 1 any\n"
         "other error (on standard error), or no usable terminal; 128 + the signal\n"
         "when SIGTERM, SIGHUP or SIGINT ended it (what was written stays whole);\n"
         "Ctrl+C is SIGINT, also at the start prompt, before anything is touched.\n";
}

// The map orders lines by code. For {"0101": 3, "9999": 5} the text is "code  items", "0101  3",
// "9999  5", "total 8". An empty map gives the header and "total 0".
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

// For example 3 and 10 give "3 of 10 items changed".
std::string formatChangedCount(long changed, long items) {
  return std::to_string(changed) + " of " + std::to_string(items) + " items changed\n";
}

// Uses the same widths as formatChange (10, 30, 4 and 4 columns), so the header lines up over the
// change lines.
std::string changeHeader() {
  char line[128];
  std::snprintf(line, sizeof line, "%-10s %-30s %-4s -> %-4s  %s\n", "item", "name", "old", "new",
                "decided by");
  return line;
}

// Longer values are not cut and push the later columns right, and snprintf truncates at the buffer
// size. decidedBy is appended after the buffer, so its length is not limited.
std::string formatChange(const CategoryOutcome& o) {
  char line[256];
  std::snprintf(line, sizeof line, "%-10s %-30s %-4s -> %-4s  ", o.item.c_str(), o.name.c_str(),
                o.oldCode.c_str(), o.newCode.c_str());
  return line + o.decidedBy + "\n";
}

}  // namespace pos
