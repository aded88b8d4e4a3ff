// From what the clerk typed to one item: its code or barcode at once, else
// every item whose name holds it (or whose code or barcode begins with it),
// chosen from a list when there are several.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/table/work_area.h"
#include "programs/toko/toko_console.h"
#include "programs/toko/toko_money.h"
#include "programs/toko/toko_pick_list.h"
#include "posconsole.h"
#include "shop/item_search.h"

namespace pos {

namespace {

// More than a clerk reads through; the list says to type more.
constexpr size_t kMostListed = 1000;

std::string cut(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string rightAligned(const std::string& s, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*s", width, s.c_str());
  return buf;
}

// Code, name, size, price and shop stock of a record of Mastpos.
std::string itemLine(Context& ctx, uint32_t record) {
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  ws.go(record);
  const std::string sku = trimmed(ws.field("M_SKU").str());
  const std::string name = ws.field("M_NAMA").str(), size = ws.field("M_SIZE").str();
  const double price = ws.field("M_SELL").numOr(0);
  const double stock = callRoutine(ctx, "SEEKSTKT", {Value(sku)}).numOr(0);
  return cut(sku, 8) + " " + cut(name, 30) + " " + cut(size, 8) + " " + rightAligned(tokoMoney(price), 13) +
         " " + rightAligned(tokoMoney(stock), 9);
}

}  // namespace

uint32_t tokoItemRecord(Context& ctx, const std::string& typed) {
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  const int before = ws.order();
  uint32_t found = 0;
  for (const char* key : {"M_SKU", "M_URT"}) {
    int n = ws.orderOnKey(key);
    if (n == 0 && std::string(key) == "M_URT" && ctx.fs->resolve("MASTPOS4.ntx")) {
      ws.addIndex("MASTPOS4");
      n = ws.orderOnKey(key);
    }
    if (n == 0) continue;
    ws.setOrder(n);
    // The seek cuts the text to the key's length: a barcode would find the
    // item whose code is its first digits.
    if (ws.seek(Value(typed)) && trimmed(ws.field(key).str()) == typed) found = ws.recno();
    if (found) break;
  }
  ws.setOrder(before);
  return found;
}

std::optional<uint32_t> tokoFindItem(Context& ctx, const std::string& typed) {
  if (const uint32_t exact = tokoItemRecord(ctx, typed)) return exact;
  Workspace& ws = *ctx.tables;
  DbfTable& items = *ws.area(ws.areaOf("Mastpos"))->table();
  const ItemMatches found = findItems(items, typed, kMostListed);
  if (found.records.size() <= 1) return found.records.empty() ? 0u : found.records.front();
  TokoPickList list;
  list.title = " Cari: " + typed.substr(0, 30) + " ";
  list.heading = "Kode     Nama                           Ukuran           Harga      Stok";
  list.count = found.records.size();
  list.line = [&](size_t i) { return itemLine(ctx, found.records[i]); };
  list.footer = std::to_string(found.total) + " barang   Enter lihat   Esc kembali";
  if (found.total > found.records.size())
    list.footer = std::to_string(found.records.size()) + " dari " + std::to_string(found.total) +
                  " barang: ketik lebih panjang   Enter lihat   Esc kembali";
  const long chosen = tokoPick(ctx, list);
  if (chosen < 0) return std::nullopt;
  return found.records[size_t(chosen)];
}

}  // namespace pos
