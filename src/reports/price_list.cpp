/*
 * The F6 price list. DAFHRG opens the stock table in area 8 and the item master in area 1, closing
 * any other area that holds the same alias first. It then runs the table browser over the filtered
 * items with F121CEK as its key handler. On F1, F121CEK runs search, which looks the typed text up
 * under three orders. Every table is closed at the end, and OLD carries the caller's colour to
 * each place that restores it.
 */
#include "reports/price_list.h"

#include <cctype>

#include "console/layers.h"
#include "console/message_box.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/widgets/form_input.h"
#include "platform/widgets/table_browser.h"
#include "tables/table_routines.h"

namespace pos {

namespace {

constexpr int kItemArea = 1, kStockArea = 8;
// The filter is an expression text for the workspace to evaluate. It is set before each browse and
// cleared after.
const char* const kFilter = "M_PAKAI=\"1\"";

std::string callerText(Context& ctx, std::string_view name) {
  const auto v = ctx.vars.find(name);
  // A missing or non-text variable counts as empty text.
  return v && v->isChar() ? v->str() : std::string();
}

std::string oldColor(Context& ctx) { return callerText(ctx, "OLD"); }

void drawOuter(Screen& s) {
  s.box(2, 1, 23, 78, kStandardFrame);
  for (int r = 0; r < 4; ++r) {
    std::string row = kPriceListBanner[r];
    // In the banner, 'X' becomes the block character and every other character becomes a blank.
    for (char& c : row) c = c == 'X' ? '\xB2' : ' ';
    s.say(3 + r, 15, row);
  }
}

bool sameAlias(std::string_view a, std::string_view b) {
  // Aliases match regardless of case. The cast to unsigned char keeps toupper defined for bytes
  // above 127.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Closes other areas that hold a table under this alias.
void closeAliasElsewhere(Workspace& ws, std::string_view alias, int keep) {
  // The selected area is remembered and selected again afterwards, so the caller's current area
  // does not change. Every area from 1 to kMaxAreas except keep is visited.
  const int current = ws.current();
  for (int a = 1; a <= Workspace::kMaxAreas; ++a) {
    if (a == keep) continue;
    ws.select(a);
    if (ws.used() && sameAlias(ws.alias(), alias)) ws.close();
  }
  ws.select(current);
}

// Ends a run whose tables could not be opened; see the header for the mend.
Value giveUp(Context& ctx) {
  ctx.screen->setColor(oldColor(ctx));
  WCLOSE(ctx);
  ctx.keys->bind(key::F6, "DAFHRG");
  return {};
}

void search(Context& ctx) {
  Screen& s = *ctx.screen;
  Workspace& ws = *ctx.tables;
  WOPEN(ctx, 22, 4, 22, 63);
  ws.select(kItemArea);
  // The record is remembered so that a failed search leaves the cursor where it was.
  const uint32_t remembered = ws.recno();
  s.say(22, 4, "KODE/NAMA :");
  ctx.vars.declarePrivate("SKU", Value(std::string(14, ' ')));
  FormInput form(ctx);
  form.field("SKU", 22, 16, "@!");
  form.read();
  std::string text = ctx.vars.get("SKU").strOr("");
  s.say(22, 4, text);
  // This trims the trailing blanks. Blank input gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased and an empty key is sought.
  text.erase(text.find_last_not_of(' ') + 1);
  ws.select(kItemArea);
  bool found = false;
  // The search tries order 1, then 3, then 2, going back to the remembered record before each
  // retry, and stops at the first hit. The order left active is the last one tried.
  for (int order : {1, 3, 2}) {
    if (order != 1) ws.go(remembered);
    ws.setOrder(order);
    if ((found = ws.seek(Value(text)))) break;
  }
  if (!found) {
    ws.go(remembered);
    MESS(ctx, {" Tidak ketemu "});
  }
  // This blanks the prompt and the echoed text before the layer closes.
  s.say(22, 4, std::string(15, ' '));
  ctx.vars.release("SKU");
  WCLOSE(ctx);
  s.setColor(oldColor(ctx));
}

}  // namespace

int F121CEK(Context& ctx, int mode, int) {
  ctx.screen->say(23, 10, "F1=KODE/NAMA");
  ctx.screen->setColor(oldColor(ctx));
  // Modes below 4 and any unlisted key return 1. Esc and Enter return 0, and a search returns 2.
  // Enter also sets "w/n" before the browse ends.
  if (mode < 4) return 1;
  switch (ctx.keys->lastKey()) {
    case key::Esc:
      return 0;
    case key::Enter:
      ctx.screen->setColor("w/n");
      return 0;
    case key::F1:
      search(ctx);
      return 2;
    default:
      return 1;
  }
}

Value DAFHRG(Context& ctx) {
  Screen& s = *ctx.screen;
  Workspace& ws = *ctx.tables;
  ctx.keys->unbind(key::F6);
  // OLD is assigned rather than declared, so a caller's OLD in scope takes the colour.
  ctx.vars.assign("OLD", Value(s.color()));
  s.setColor("w/n");
  WOPEN(ctx, 2, 1, 23, 78);
  drawOuter(s);

  closeAliasElsewhere(ws, "indistk", kStockArea);
  ws.select(kStockArea);
  // On failure every table is closed and the listed files are passed to KUNCI before giveUp
  // restores the screen.
  if (!NET_USE(ctx, "indistk", false, 5)) {
    ws.closeAll();
    for (const std::string& f : {std::string("mastpos.DBF"), std::string("Customer.DBF"),
                                 callerText(ctx, "invoice") + ".DBF", std::string("salesman.DBF"),
                                 std::string("nomor.dbf")})
      KUNCI(ctx, f, true);
    return giveUp(ctx);
  }
  // Indexes are added in this order, after the table is open.
  for (const char* i : {"indistk", "indistk1", "indistk2"}) ws.addIndex(i);

  closeAliasElsewhere(ws, "MASTPOS", kItemArea);
  ws.select(kItemArea);
  // The folder is used only when the caller's MASTER begins with "TOKO". Otherwise the name is
  // looked up without a folder.
  const std::string folder =
      callerText(ctx, "MASTER").starts_with("TOKO") ? callerText(ctx, "direk") + "\\" : "";
  if (!NET_USE(ctx, folder + "MASTPOS", false, 5)) {
    ws.closeAll();
    KUNCI(ctx, "nomor.dbf", true);
    MESS(ctx, {"Master file in used, please retry later..."});
    return giveUp(ctx);
  }
  for (const char* i : {"MASTPOS1", "MASTPOS2", "MASTPOS4"}) ws.addIndex(folder + i);

  const std::vector<BrowseColumn> columns = {
      {"m_nama+\"  \"+m_size", "            NAMA BARANG", ""},
      {"m_sell", "HARGA;NORMAL", "9,999,999"},
      {"seekstkt(m_sku)", "STOK;TOKO", "9,999"},
      {"m_sku", "KODE", "@!"},
  };
  // Each round restores area 1, order 2 and the filter, and starts from the top. Any ending key
  // other than Esc starts another round.
  for (;;) {
    ws.select(kItemArea);
    ws.setOrder(2);
    ws.setFilter(kFilter);
    WOPEN(ctx, 7, 2, 21, 77);
    s.box(7, 2, 21, 77, kStandardFrame);
    ws.goTop();
    browseTable(ctx, {8, 3, 20, 76}, columns, "F121CEK");
    WCLOSE(ctx);
    ws.select(kItemArea);
    // SKU and BARCO are read from whatever record the browse left current.
    ctx.vars.assign("SKU", ws.field("M_SKU"));
    // A non-text M_URT gives an empty BARCO, and a value shorter than 13 characters is kept whole.
    ctx.vars.assign("BARCO", Value(ws.field("M_URT").strOr("").substr(0, 13)));
    ws.setFilter("");
    if (ctx.keys->lastKey() == key::Esc) break;
  }
  // This closes every area, including tables the caller had open.
  ws.closeAll();
  s.setColor(oldColor(ctx));
  WCLOSE(ctx);
  ctx.keys->bind(key::F6, "DAFHRG");
  return Value(0);
}

void registerPriceListRoutines(Registry& r) {
  r.add(
      "DAFHRG", [](Context& c, const Args&) -> Value { return DAFHRG(c); },
      "DAFHRG(): price list on F6; Esc returns 0 with SKU and BARCO of the item chosen");
  r.add(
      "F121CEK",
      [](Context& c, const Args& a) -> Value {
        // Missing arguments default to mode 0 and column 1.
        return Value(F121CEK(c, int(arg(a, 0).numOr(0)), int(arg(a, 1).numOr(1))));
      },
      "F121CEK(mode, column): the price list's key handler: Esc/Enter end, F1 searches");
}

}  // namespace pos
