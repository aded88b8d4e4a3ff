#pragma once
// The demo shop: MASTPOS, GROUP, PETAKOD and indistk with their indexes, in
// a folder, filled with baby goods, toiletries, formula and snacks whose
// names and barcodes exercise every category rule and corner case.
#include <string>

#include "platform/os/file_system.h"
#include "shop/shop_layout.h"

namespace pos {

inline constexpr long kDefaultDemoItems = 300;

// Writes the tables into `dir` (created when missing), replacing files of
// the same names. items < 0 gives the default shop. The same items and seed
// give the same bytes apart from the tables' update dates. Every table and
// index of the layout is written; the indexes' keys are noted (index_keys.h).
void writeDemoShop(FileSystem& fs, const std::string& dir, long items, unsigned seed,
                   const ShopLayout& layout = shopLayout());

}  // namespace pos
