#pragma once
// The trails of what the consoles changed by hand, one table each in the
// shop folder, so that the owner sees who changed what and when: HRGLOG for
// prices (M_SELL), STKLOG for stock counts (I_PCSTK). `dbftool dump HRGLOG`
// reads one.
#include <cstdint>
#include <string>
#include <vector>

#include <posconsole/tables.h>

#include "platform/runtime/context.h"
#include "platform/value/date.h"

namespace pos {

inline constexpr const char* kPriceTrail = "HRGLOG";
inline constexpr const char* kStockTrail = "STKLOG";

struct TrailEntry {
  Date date;
  std::string time;  // "14:05:09"
  std::string code;  // M_SKU
  double before = 0, after = 0;
  std::string console;  // the console's name
};

// The trail open shared; a folder without it gets it first, written under a
// name of its own and then given the trail's name, never over a file there.
// A table of the name without the trail's fields is refused.
Result<Table> openChangeTrail(Context& ctx, const std::string& trail);

// Fills the trail's current record, appended and locked by the caller.
Status writeTrailEntry(Table& trail, const TrailEntry& entry);

// Every entry of the trail in the order written; none when there is no trail.
Result<std::vector<TrailEntry>> readChangeTrail(Context& ctx, const std::string& trail);

}  // namespace pos
