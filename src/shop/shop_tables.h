#pragma once
// Opens the shop's tables as a calling program of the suite does before it
// uses the lookups: each shared under its alias in work areas 1, 2, ... in
// the order of the shop's layout, with the index on its code controlling and
// every other index of the folder that belongs to it (fittingIndexes()).
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/context.h"
#include "shop/shop_layout.h"

namespace pos {

// Tables are looked up in the current folder. Returns one line per area
// ("1 Mastpos MASTPOS1 MASTPOS2 MASTPOS4"); an error text in `error` (and
// the areas opened so far left open) when a table cannot be opened. With
// `absent`, a table the folder does not hold leaves its area empty and is
// named there ("indistk.dbf") instead.
std::string openShopTables(Context& ctx, std::string& error,
                           const ShopLayout& layout = shopLayout(),
                           std::vector<std::string>* absent = nullptr);

// Every index of folder `dir` that belongs to `table` (base name), which is
// open in the current area: its code index first when the layout names
// one, then the others that fit it and are no other shop table's. Moves
// the area to its first record.
std::vector<std::string> shopIndexesOf(Workspace& ws, std::string_view table, const std::string& dir,
                                       const ShopLayout& layout = shopLayout());

}  // namespace pos
