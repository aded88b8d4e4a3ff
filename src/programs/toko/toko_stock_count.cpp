// Opname Stok: the shop stock of an item counted and entered in cartons and
// pieces with the carton entry, written with its trail.
#include <string>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_item_change.h"
#include "programs/toko/toko_money.h"
#include "shop/change_trail.h"
#include "posconsole.h"

namespace pos {

// Shows the item's present shop stock from SEEKSTKT, then lets the carton entry CARIPCS leave the
// new count in PCS. The count goes to tokoChangeItem on indistk with the stock trail. A result
// from CARIPCS that is not a number counts as Esc and changes nothing.
void tokoStockCount(Context& ctx, uint32_t record, const std::string& sku) {
  if (!tokoTablesThere(ctx, {"indistk"})) return;
  FrameGuard frame(ctx.vars, "TOKO_OPNAME");
  Screen& scr = *ctx.screen;
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  ws.go(record);
  const std::string name = trimmed(ws.field("M_NAMA").str());
  // The carton entry shows the carton's price from the piece's.
  ctx.vars.declarePrivate("HRGKRT", Value(ws.field("M_SELL").numOr(0)));
  // Declared in this frame for the carton entry, each starting at zero; PCS is read back as the
  // count.
  for (const char* v : {"KRTPCS", "KRTTRM", "PCSTRM", "PCS", "COS", "SEL"}) ctx.vars.declarePrivate(v, Value(0.0));
  const double before = callRoutine(ctx, "SEEKSTKT", {Value(sku)}).numOr(0);
  openTokoPanel(ctx, 8, 12);
  drawTokoPanel(scr, 8, 14, 12, 66, 34, " Opname Stok ");
  scr.say(9, 17, "Barang      : " + sku + " " + name.substr(0, 26));
  scr.say(10, 17, "Stok toko   : " + tokoMoney(before) + " pcs");
  scr.say(11, 17, "Hitungan baru: karton dan pcs di bawah");
  const Value done = callRoutine(ctx, "CARIPCS", {});
  // The Enter the carton entry leaves is its own, not a key for the card.
  if (done.isNumber()) ctx.keys->poll();
  callRoutine(ctx, "WCLOSE", {});
  if (!done.isNumber()) return;
  const double counted = ctx.vars.get("PCS").numOr(0);
  std::string why;
  const TokoChangeResult r = tokoChangeItem(
      ctx, {"indistk", "I_PCSTK", "I_SKU", sku, 0, true, counted, kStockTrail}, &why);
  if (r == TokoChangeResult::Failed) callRoutine(ctx, "MESS", {Value(why.substr(0, 70))});
  if (r == TokoChangeResult::GaveUp) callRoutine(ctx, "MESS", {Value(std::string("Stok tidak diubah"))});
  // Only a change reports the old and new stock, for example "12 -> 10 pcs".
  if (r == TokoChangeResult::Changed)
    callRoutine(ctx, "MESS", {Value("Stok " + sku + ": " + tokoMoney(before) + " -> " + tokoMoney(counted) + " pcs")});
}

}  // namespace pos

namespace pos {

// Asks for a code, barcode or name in a loop, finds the item with tokoFindItem and runs the count
// for it, until Esc.
void tokoStockCountEntry(Context& ctx) {
  FrameGuard frame(ctx.vars, "TOKO_OPNAME_CARI");
  Screen& scr = *ctx.screen;
  openTokoPanel(ctx, 4, 7);
  for (;;) {
    drawTokoPanel(scr, 4, 8, 7, 72, 30, " Opname Stok ");
    scr.say(5, 11, "Kode / Barcode / Nama :");
    scr.say(6, 11, "Esc kembali");
    ctx.vars.declarePrivate("KODE", Value(std::string(20, ' ')));
    FormInput form(ctx);
    form.field("KODE", 5, 35, "@!");
    if (form.read() == key::Esc) break;
    const std::string typed = trimmed(ctx.vars.get("KODE").str());
    if (typed.empty()) continue;
    // An empty result asks again with no message. A 0, which is also the fallback when the search
    // fails inside guarded, reports the item as missing.
    const auto record = guarded(*ctx.errors, [&] { return tokoFindItem(ctx, typed); },
                                [] { return std::optional<uint32_t>(0); });
    if (!record) continue;
    if (*record == 0) {
      callRoutine(ctx, "MESS", {Value("Barang " + typed + " tidak ada")});
      continue;
    }
    Workspace& ws = *ctx.tables;
    ws.select("Mastpos");
    ws.go(*record);
    // From here on the master's own code is used, not the typed text, which may be a barcode or a
    // name.
    const std::string sku = trimmed(ws.field("M_SKU").str());
    // A failure inside the count is handled by guarded, and the loop then asks for the next item.
    guarded(*ctx.errors, [&] { tokoStockCount(ctx, *record, sku); }, [] {});
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
