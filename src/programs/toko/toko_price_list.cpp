// Daftar Harga from the menu: the price list, and for the item under its
// cursor when it ends with Esc, that item's label or its price change.
#include <string>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_label_print.h"
#include "programs/toko/toko_money.h"
#include "posconsole.h"

namespace pos {

void tokoPriceList(Context& ctx, const std::string& printer) {
  if (!tokoTablesThere(ctx, tokoTablesOf("DAFHRG"))) return;
  FrameGuard frame(ctx.vars, "TOKO_DAFHRG");
  // The price list hands back the item under its cursor in these.
  ctx.vars.declarePrivate("SKU", Value(std::string()));
  ctx.vars.declarePrivate("BARCO", Value(std::string()));
  const Value ended = guarded(*ctx.errors, [&] {
    try {
      return ctx.routines->call(ctx, "DAFHRG", {});
    } catch (const RtError& e) {
      if (!tokoPrintFailed(ctx, e)) throw;
      return Value();
    }
  }, [] { return Value(); });
  // It closes every table as it ends.
  reopenTokoTables(ctx);
  const std::string sku = trimmed(ctx.vars.get("SKU").strOr(""));
  if (!ended.isNumber() || sku.empty()) return;
  const auto record = guarded(*ctx.errors, [&] { return tokoFindItem(ctx, sku); },
                              [] { return std::optional<uint32_t>(0); });
  if (!record || *record == 0) return;
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  ws.go(*record);
  const std::string name = trimmed(ws.field("M_NAMA").str());
  const double price = ws.field("M_SELL").numOr(0);
  Screen& scr = *ctx.screen;
  openTokoPanel(ctx, 8, 15);
  drawTokoPanel(scr, 8, 14, 15, 66, 34, " " + sku + " ");
  scr.say(9, 17, name.substr(0, 30));
  scr.say(10, 17, "Harga: " + tokoMoney(price));
  LightBarMenu menu(ctx);
  menu.prompt(12, 17, " Label barang ");
  menu.prompt(13, 17, " Ubah harga   ");
  scr.say(14, 17, "Esc kembali");
  const int chosen = menu.run(1);
  callRoutine(ctx, "WCLOSE", {});
  if (chosen == 1) guarded(*ctx.errors, [&] { tokoItemLabel(ctx, printer, *record); }, [] {});
  if (chosen == 2) guarded(*ctx.errors, [&] { tokoChangePrice(ctx, *record, sku); }, [] {});
}

}  // namespace pos
