// The item look-up: an item code, a barcode or a part of its name in, the
// item's name, group, size, price and shop stock out, through the suite's
// lookups.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_lock_wait.h"
#include "programs/toko/toko_money.h"
#include "posconsole.h"

namespace pos {

namespace {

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
  scr.say(12, 11, "Harga   : " + tokoMoney(callRoutine(ctx, "SEEKSELL", {Value(sku)}).numOr(0)));
  scr.say(13, 11, "Stok    : " + whole(pieces) + " pcs");
  scr.say(14, 11, "Krt/Box/Pcs :" + callRoutine(ctx, "SEEKCBP", {Value(sku), pieces}).strOr(""));
  scr.say(16, 11, "PgUp/PgDn pindah   Del hapus   tombol lain: kode lain");
  scr.say(17, 11, "F2 ubah harga   F3 opname stok");
}

struct ShownItem {
  uint32_t record = 0;
  std::string sku;
};

// Puts Mastpos back on the item shown; when it is there no more (another
// console removed it, or its record holds another item now), says so.
bool backToShown(Context& ctx, const ShownItem& shown) {
  Workspace& ws = *ctx.tables;
  const bool there = guarded(*ctx.errors, [&] {
    if (ws.areaOf("Mastpos") == 0) return false;
    ws.select("Mastpos");
    if (shown.record > ws.recCount()) return false;
    ws.go(shown.record);
    return !ws.eof() && trimmed(ws.field("M_SKU").str()) == shown.sku;
  }, [] { return false; });
  if (!there) callRoutine(ctx, "MESS", {Value("Barang " + shown.sku + " sudah tidak ada")});
  return there;
}

}  // namespace

void tokoItemLookup(Context& ctx) {
  FrameGuard frame(ctx.vars, "TOKO_CARI");
  Screen& scr = *ctx.screen;
  openTokoPanel(ctx, 4, 19);
  for (;;) {
    drawTokoPanel(scr, 4, 8, 19, 72, 30, " Lihat Barang ");
    scr.say(6, 11, "Kode / Barcode / Nama :");
    scr.say(18, 11, "Esc kembali");
    // Wider than a barcode: a full field would end the entry by itself and
    // the scanner's Enter would then leave the item's card at once.
    ctx.vars.declarePrivate("KODE", Value(std::string(20, ' ')));
    FormInput form(ctx);
    form.field("KODE", 6, 35, "@!");
    if (form.read() == key::Esc) break;
    const std::string typed = trimmed(ctx.vars.get("KODE").str());
    if (typed.empty()) continue;
    const std::optional<uint32_t> chosen = guarded(*ctx.errors, [&] { return tokoFindItem(ctx, typed); },
                                                   [] { return std::optional<uint32_t>(0); });
    if (!chosen) continue;
    const uint32_t record = *chosen;
    if (record == 0) {
      scr.say(8, 11, "Barang " + typed + " tidak ada");
      scr.say(16, 11, "Tekan sembarang tombol...");
      ctx.keys->wait();
      continue;
    }
    Workspace& ws = *ctx.tables;
    ws.select("Mastpos");
    ws.go(record);
    // The item on the screen is the one every key acts on, whatever a hot
    // key or another console did to the table's position meanwhile.
    ShownItem shown{ws.recno(), trimmed(ws.field("M_SKU").str())};
    for (;;) {
      if (!backToShown(ctx, shown)) break;
      showItem(ctx);
      const int k = ctx.keys->wait();
      if (!backToShown(ctx, shown)) break;
      if (k == key::PgDn) {
        callRoutine(ctx, "FOWARD", {});
      } else if (k == key::PgUp) {
        callRoutine(ctx, "BACK", {});
      } else if (k == key::Del) {
        if (ws.deleted()) {
          callRoutine(ctx, "MESS", {Value("Barang " + shown.sku + " sudah dihapus")});
          continue;
        }
        // ERASER waits for the record as long as it takes: the wait is had
        // here first, on the bottom row and with Esc, and held through its
        // question, so that what the clerk confirms is what is deleted.
        const bool held = !ctx.settings.readOnlyTables;
        if (held && !tokoWaitForLock(ctx, "barang " + shown.sku, [&] { return ws.recordLock(); }, true))
          continue;
        callRoutine(ctx, "ERASER", {});
        if (held && ws.areaOf("Mastpos") != 0) {
          ws.select("Mastpos");
          ws.unlock();
        }
      } else if (k == key::F2 || k == key::F3) {
        if (ws.deleted())
          callRoutine(ctx, "MESS", {Value("Barang " + shown.sku + " sudah dihapus")});
        else if (k == key::F2)
          guarded(*ctx.errors, [&] { tokoChangePrice(ctx, shown.record, shown.sku); }, [] {});
        else
          guarded(*ctx.errors, [&] { tokoStockCount(ctx, shown.record, shown.sku); }, [] {});
        continue;
      } else {
        // The first key of the next code (a scanner types ahead) starts it.
        if (k >= 32 && k < 127) ctx.keys->putBack(k);
        break;
      }
      ws.select("Mastpos");
      if (ws.eof()) break;
      shown = {ws.recno(), trimmed(ws.field("M_SKU").str())};
    }
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
