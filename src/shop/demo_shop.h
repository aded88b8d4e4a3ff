#pragma once
// The demo shop: MASTPOS, GROUP, PETAKOD and indistk with their indexes, in
// a folder, filled with baby goods, toiletries, formula and snacks whose
// names and barcodes exercise every category rule and corner case.
#include <string>

#include "platform/os/file_system.h"

namespace pos {

inline constexpr long kDefaultDemoItems = 300;

// Writes the tables into `dir` (created when missing), replacing files of
// the same names. items < 0 gives the default shop. The same items and seed
// give the same bytes apart from the tables' update dates.
void writeDemoShop(FileSystem& fs, const std::string& dir, long items, unsigned seed);

}  // namespace pos
