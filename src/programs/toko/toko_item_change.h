#pragma once
// One number of an item changed by hand at the console: under the record's
// lock, every index of its table kept, and one record in a trail saying
// what it was, what it became, when and at which console.
#include <cstdint>
#include <string>

#include "posconsole.h"

namespace pos {

struct TokoItemChange {
  std::string table;  // "MASTPOS", "indistk"
  std::string field;  // "M_SELL", "I_PCSTK"
  std::string codeField;  // "M_SKU", "I_SKU": where the table holds the code
  std::string code;       // the item's M_SKU
  uint32_t record = 0;  // the item's record when known, else found by its code
  // A stock table without the item's record gets one; the item master never.
  bool addWhenMissing = false;
  double value = 0;
  std::string trail;  // kPriceTrail, kStockTrail
};

enum class TokoChangeResult { Changed, Unchanged, GaveUp, Failed };

// Waits for the record's lock on the bottom row (Esc gives up). *why says
// in the console's words what kept a change from being made.
TokoChangeResult tokoChangeItem(Context& ctx, const TokoItemChange& change, std::string* why);

}  // namespace pos
