// Ubah Harga: the selling price of one item changed at the counter, with
// its trail, from the item card or the price list's chosen item.
#include <string>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_item_change.h"
#include "programs/toko/toko_money.h"
#include "shop/change_trail.h"
#include "posconsole.h"

namespace pos {

// Loads the item at `record` from Mastpos and lets the new price be typed into the private HARGA.
// It then passes the price to tokoChangeItem with the price trail. Esc or a negative price changes
// nothing.
void tokoChangePrice(Context& ctx, uint32_t record, const std::string& sku) {
  FrameGuard frame(ctx.vars, "TOKO_HARGA");
  Screen& scr = *ctx.screen;
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  ws.go(record);
  const std::string name = trimmed(ws.field("M_NAMA").str());
  const double before = ws.field("M_SELL").numOr(0);
  // HARGA starts at the old price, so Enter alone keeps that price and still goes through the
  // change.
  ctx.vars.declarePrivate("HARGA", Value(before));
  openTokoPanel(ctx, 9, 15);
  drawTokoPanel(scr, 9, 14, 15, 66, 34, " Ubah Harga ");
  scr.say(10, 17, "Barang     : " + sku + " " + name.substr(0, 26));
  scr.say(11, 17, "Harga lama : " + tokoMoney(before));
  scr.say(12, 17, "Harga baru :");
  scr.say(14, 17, "Enter simpan   Esc batal");
  FormInput form(ctx);
  form.field("HARGA", 12, 30, "999,999,999,999");
  const bool entered = form.read() != key::Esc;
  const double after = ctx.vars.get("HARGA").numOr(0);
  // The panel is closed in both cases before the entry is judged.
  callRoutine(ctx, "WCLOSE", {});
  if (!entered) return;
  if (after < 0) {
    callRoutine(ctx, "MESS", {Value(std::string("Harga tidak boleh negatif"))});
    return;
  }
  std::string why;
  // Failed shows the reason cut to 70 characters and GaveUp shows a fixed notice; Changed shows
  // nothing here.
  const TokoChangeResult r = tokoChangeItem(
      ctx, {"MASTPOS", "M_SELL", "M_SKU", sku, record, false, after, kPriceTrail}, &why);
  if (r == TokoChangeResult::Failed) callRoutine(ctx, "MESS", {Value(why.substr(0, 70))});
  if (r == TokoChangeResult::GaveUp) callRoutine(ctx, "MESS", {Value(std::string("Harga tidak diubah"))});
}

}  // namespace pos
