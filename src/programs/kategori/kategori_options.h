#pragma once
// The command line of the kategori program and what it prints.
#include <map>
#include <string>
#include <vector>

#include "batch/kategori_dry_run.h"

namespace pos {

enum class KategoriMode { Interactive, DryRun, Unattended, Help, Version, Invalid };

struct KategoriArgs {
  KategoriMode mode = KategoriMode::Interactive;
  std::string error;     // for Invalid
  double maxWait = 0;    // --max-wait SECONDS; 0 without limit
  std::string shop = {}; // --shop DIR: the shop's data folder; empty for the current one
};

// Arguments after the program name.
KategoriArgs parseKategoriArgs(const std::vector<std::string>& args);

std::string kategoriHelp();
// "N of M items changed" of a run.
std::string formatChangedCount(long changed, long items);

// "code  items" lines, one per resulting code, and the total.
std::string formatCodeCounts(const std::map<std::string, long>& counts);
// One line of the dry run: item, name, old code, new code, what decided it.
std::string formatChange(const CategoryOutcome& o);
std::string changeHeader();

}  // namespace pos
