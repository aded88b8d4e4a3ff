#pragma once
// Finding items in the item master by what a clerk has in hand: any part of
// the name in any letter case, or the beginning of a code or a barcode. One
// pass over the records in large reads, so that a shop of a few hundred
// thousand items answers at once without an index on every word.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/table/dbf/dbf_table.h"

namespace pos {

struct ItemMatches {
  std::vector<uint32_t> records;  // by name, then code; at most the limit asked
  size_t total = 0;               // every match, also those beyond the limit
};

// Items not deleted whose M_NAMA holds `typed` (letters compared as capitals)
// or whose M_SKU or M_URT begins with it. An empty text finds nothing.
ItemMatches findItems(DbfTable& items, std::string_view typed, size_t limit);

}  // namespace pos
