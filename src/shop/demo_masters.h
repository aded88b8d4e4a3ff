#pragma once
// The rows of the demo shop's name tables (areas, types, salesmen, customers,
// vendors, banks, accounts, ...) and of its company file.
#include <string>

#include "platform/os/file_system.h"
#include "shop/shop_layout.h"

namespace pos {

// Writes the name tables (not MASTPOS, GROUP, indistk) and pers.dbf of the
// layout into `dir`, with the fields the layout gives them.
void writeDemoMasters(FileSystem& fs, const std::string& dir, const ShopLayout& layout);

}  // namespace pos
