/*
 * Checks a label entry before it is printed and shows which item a code belongs to.
 * labelEntryFault returns the first fault it finds, in order: empty code, a character Code 39
 * lacks, height, then copies; "" means printable. showLabelItem finds the record through
 * tokoItemRecord.
 */
#include "programs/toko/toko_label_entry.h"

#include <cmath>

#include "posconsole.h"
#include "programs/toko/toko_console.h"
#include "programs/toko/toko_money.h"
#include "reports/code39.h"

namespace pos {

std::string labelEntryFault(const std::string& code, double height, double copies) {
  // Spaces alone count as unfilled, and so does "", since find_first_not_of gives npos for both.
  if (code.find_first_not_of(' ') == std::string::npos) return "Kode belum diisi";
  for (const char c : code)
    if (c == '*' || code39::kAlphabet.find(c) == std::string_view::npos)
      return "Kode hanya boleh angka 0-9, huruf A-Z, spasi dan - . $ / + %";
  // fmod refuses odd and fractional heights alike: 5 leaves 1, 4.5 leaves 0.5.
  if (height < kLabelHeightMin || height > kLabelHeightMax || std::fmod(height, 2) != 0)
    return "Tinggi harus genap, " + std::to_string(kLabelHeightMin) + " sampai " +
           std::to_string(kLabelHeightMax);
  // The floor check refuses fractions such as 2.5 copies.
  if (copies < 1 || copies > kLabelCopiesMax || std::floor(copies) != copies)
    return "Jumlah label 1 sampai " + std::to_string(kLabelCopiesMax);
  return {};
}

void showLabelItem(Context& ctx, const std::string& code, int row, int col) {
  Screen& scr = *ctx.screen;
  // A lookup that fails counts as no item, record 0.
  const uint32_t record = guarded(*ctx.errors, [&] { return tokoItemRecord(ctx, code); },
                                  [] { return uint32_t(0); });
  if (record == 0) {
    scr.say(row, col, "Barang       : bukan kode barang di master");
    return;
  }
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  // Mastpos stays selected and on this record afterwards.
  ws.go(record);
  const std::string sku = trimmed(ws.field("M_SKU").str());
  scr.say(row, col, "Barang       : " + trimmed(callRoutine(ctx, "SEEKSKU", {Value(sku)}).strOr("")).substr(0, 33));
  scr.say(row + 1, col, "Harga        : " + tokoMoney(callRoutine(ctx, "SEEKSELL", {Value(sku)}).numOr(0)));
}

}  // namespace pos
