// The item look-up: an item code or a barcode in, the item's name, group,
// size, price and shop stock out, through the suite's lookups.
#include <cstdio>
#include <string>

#include "programs/toko/toko_console.h"
#include "posconsole.h"

namespace pos {

namespace {

// The item code of a code or a barcode (MASTPOS4 is on M_URT); "" when
// neither is known.
std::string itemCode(Context& ctx, const std::string& typed) {
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  if (ws.seek(Value(typed))) return trimmed(ws.field("M_SKU").str());
  ws.addIndex("MASTPOS4");
  ws.setOrder(2);
  const bool found = ws.seek(Value(typed));
  const std::string sku = found ? trimmed(ws.field("M_SKU").str()) : "";
  ws.setOrder(1);
  return sku;
}

std::string whole(const Value& v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v.numOr(0));
  return buf;
}

// The current record of Mastpos through the lookups and quantity formats.
void showItem(Context& ctx) {
  Screen& scr = *ctx.screen;
  Workspace& ws = *ctx.tables;
  const std::string sku = trimmed(ws.field("M_SKU").str());
  const std::string group = ws.field("M_GROUP").str();
  const bool deleted = ws.deleted();
  const Value pieces = callRoutine(ctx, "SEEKSTKT", {Value(sku)});
  scr.clearRegion(8, 9, 17, 71);
  scr.say(8, 11, "Kode    : " + sku + (deleted ? "  (dihapus)" : ""));
  scr.say(9, 11, "Nama    : " + callRoutine(ctx, "SEEKSKU", {Value(sku)}).strOr(""));
  scr.say(10, 11, "Group   : " + group + " " + callRoutine(ctx, "SEEKGRP", {Value(group)}).strOr(""));
  scr.say(11, 11, "Ukuran  : " + callRoutine(ctx, "SEEKSIZE", {Value(sku)}).strOr(""));
  scr.say(12, 11, "Harga   : " + whole(callRoutine(ctx, "SEEKSELL", {Value(sku)})));
  scr.say(13, 11, "Stok    : " + whole(pieces) + " pcs");
  scr.say(14, 11, "Krt/Box/Pcs :" + callRoutine(ctx, "SEEKCBP", {Value(sku), pieces}).strOr(""));
  scr.say(16, 11, "PgUp/PgDn pindah   Del hapus   tombol lain: kode lain");
}

}  // namespace

void tokoItemLookup(Context& ctx) {
  FrameGuard frame(ctx.vars, "TOKO_CARI");
  Screen& scr = *ctx.screen;
  callRoutine(ctx, "WOPEN", {Value(4.0), Value(8.0), Value(19.0), Value(72.0)});
  for (;;) {
    drawTokoPanel(scr, 4, 8, 19, 72, 30, " Lihat Barang ");
    scr.say(6, 11, "Kode / Barcode :");
    scr.say(18, 11, "Esc kembali");
    ctx.vars.declarePrivate("KODE", Value(std::string(13, ' ')));
    FormInput form(ctx);
    form.field("KODE", 6, 28, "@!");
    if (form.read() == key::Esc) break;
    const std::string typed = trimmed(ctx.vars.get("KODE").str());
    if (typed.empty()) continue;
    const std::string sku = guarded(*ctx.errors, [&] { return itemCode(ctx, typed); },
                                    [] { return std::string(); });
    if (sku.empty()) {
      scr.say(8, 11, "Barang " + typed + " tidak ada");
      scr.say(16, 11, "Tekan sembarang tombol...");
      ctx.keys->wait();
      continue;
    }
    Workspace& ws = *ctx.tables;
    ws.select("Mastpos");
    ws.seek(Value(sku));
    // The item on the screen is the current record of Mastpos: the keys step
    // through the items in code order and delete one, as the suite's screens do.
    for (;;) {
      ws.select("Mastpos");
      if (ws.eof()) break;
      showItem(ctx);
      const int k = ctx.keys->wait();
      ws.select("Mastpos");
      if (k == key::PgDn) callRoutine(ctx, "FOWARD", {});
      else if (k == key::PgUp) callRoutine(ctx, "BACK", {});
      else if (k == key::Del) callRoutine(ctx, "ERASER", {});
      else break;
    }
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
