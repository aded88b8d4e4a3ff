#pragma once
// A barcode label on the printer of the settings: the code as Code 39 with
// its text line, and for an item its name and price under it. When the
// printer is a file, the preview PNG is written beside it. The last label
// printed is kept, so that it can be printed again.
#include <optional>
#include <string>

#include "posconsole.h"

namespace pos {

struct TokoLabel {
  std::string code;
  std::string name;                // "" for a code alone
  std::optional<double> price;     // shown in rupiah under the name
  double height = 4;               // in bands of 1/12 inch, even
  bool withText = true;
  int copies = 1;
};

// Prints and tells the outcome in the message box; true when printed.
bool tokoPrintLabel(Context& ctx, const std::string& printer, const TokoLabel& label);

// After a label was printed: offers it again before a new one. True when
// the offer was taken (printed) or left with Esc, false for a new label.
bool tokoReprintChosen(Context& ctx, const std::string& printer);

// The label of the item with code `sku` of Mastpos: code, name and price
// filled in, height and copies asked.
void tokoItemLabel(Context& ctx, const std::string& printer, uint32_t record);

}  // namespace pos
