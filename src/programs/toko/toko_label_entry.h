#pragma once
// The label entry's checks, made before anything reaches the printer: what
// the clerk typed is said back with what the entry allows.
#include <string>

namespace pos {

struct Context;

// Heights in bands of 1/12 inch, even (the barcode's passes go in pairs);
// a label taller than two inches is no label.
inline constexpr int kLabelHeightMin = 2;
inline constexpr int kLabelHeightMax = 24;
inline constexpr int kLabelCopiesMax = 99;

// Fed after each label (at the 1/6 inch spacing the barcode leaves): two
// blank lines between one label's text and the next one's bars.
inline constexpr char kLabelGap[] = "\r\n\r\n";

// Why the entry cannot be printed, in the menus' language, or "". The code
// is printed between the asterisks that start and stop the symbol, so an
// asterisk of its own is refused with the other characters Code 39 lacks.
std::string labelEntryFault(const std::string& code, double height, double copies);

// The item of the code (an item code or a barcode) under the entry's fields
// at rows `row` and `row` + 1, column `col`: its name and its price, so the
// clerk sees what the label is for; a code of no item says so.
void showLabelItem(Context& ctx, const std::string& code, int row, int col);

}  // namespace pos
