/*
 * A stock display shown after a 5-second idle wait. AFTERDAK opens indistk in area 1 and mastpos
 * in area 2. If no key comes during the wait, display lists area 1's filtered records, looking
 * each one's name and units up in area 2, and scrolls and wraps around until a key is polled. That
 * key is stored in I, pushed back into the keyboard buffer, and all tables are closed.
 */
#include "reports/stock_display.h"

#include "console/layers.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/value/picture.h"
#include "tables/table_routines.h"

namespace pos {

namespace {

constexpr int kFirstRow = 5, kLastRow = 21;
constexpr std::string_view kTitle = "PERSEDIAAN STOCK SETELAH PEMBUATAN  FAKTUR TERAKHIR";
constexpr std::string_view kHeading =
    "  KODE      N A M A                          SIZE            CRT    BOX    PCS";

// A value that is not text prints as empty.
std::string text(const Value& v) { return v.isChar() ? v.str() : std::string(); }

void drawFrame(Screen& s) {
  s.say(0, 0, std::string(80, '\xC4'));
  s.say(1, 0, std::string(18, ' ') + std::string(kTitle));
  s.say(2, 0, std::string(80, '\xC4'));
  s.say(3, 0, kHeading);
  s.say(4, 0, std::string(80, '\xCD'));
}

// One list row for the current record of area 1; area 1 stays selected.
void drawRow(Context& ctx, int row) {
  Screen& s = *ctx.screen;
  Workspace& ws = *ctx.tables;
  // Area 1's I_SKU is the key sought in area 2, whose order is the mastpos1 index opened by
  // AFTERDAK.
  const Value sku = ws.field("I_SKU");
  s.say(row, 2, text(sku));
  ws.select(2);
  if (ws.seek(sku)) {
    std::string name = text(ws.field("M_NAMA")).substr(0, 28);
    // The name is cut or padded to exactly 28 characters so the columns after it line up.
    name.resize(28, ' ');
    s.say(row, 12,
          name + " " + transform(ws.field("M_BOX"), "999/") + transform(ws.field("M_PCS"), "999/") +
              text(ws.field("M_SIZE")));
  }
  // Area 1 is selected again before its I_ fields are read. The caller's skip then also moves area
  // 1.
  ws.select(1);
  s.say(row, 60,
        transform(ws.field("I_KRT"), "9999") + "   " + transform(ws.field("I_BOX"), "9999") +
            "   " + transform(ws.field("I_PCS"), "9999"));
}

bool open(Context& ctx, int area, std::string_view table, std::string_view index) {
  ctx.tables->select(area);
  // A failure closes every table, so the area 1 table goes too when area 2 cannot be opened.
  if (!NET_USE(ctx, table, false, 5)) {
    ctx.tables->closeAll();
    return false;
  }
  ctx.tables->addIndex(index);
  return true;
}

// Runs the display until a key ends it; returns that key.
int display(Context& ctx) {
  Screen& s = *ctx.screen;
  Workspace& ws = *ctx.tables;
  Variables& v = ctx.vars;
  ws.select(1);
  ws.setFilter(kStockFilter);
  ws.goTop();
  const std::string color = s.color();
  // The caller's colour and the screen under the display are saved here and restored after the
  // loop. They are also copied into CLR and SCR.
  const std::string saved = s.save(1, 1, 23, 79);
  v.assign("CLR", Value(color));
  v.assign("SCR", Value(saved));
  WOPEN(ctx, 2, 0, 23, 79);
  drawFrame(s);
  int row = kFirstRow, colorNo = 1;
  v.assign("C", Value(colorNo));
  int key = 0;
  for (;;) {
    // Rows 5 to 21 hold 17 records. Once they are full, each new record scrolls the list up by one
    // and is drawn at row 21.
    if (row > kLastRow) {
      row = kLastRow;
      s.scroll(kFirstRow, 1, kLastRow, 79, 1);
    }
    drawRow(ctx, row);
    v.assign("L", Value(++row));
    ws.skip(1);
    pauseUs(ctx, kRowPauseUs);
    v.assign("HIT", Value(40000));
    // At end of file the list starts again from the top in the next colour. colorNo runs 1 to 8,
    // and 8 % 8 + 1 wraps it back to 1.
    if (ws.eof()) {
      ws.goTop();
      s.setColor("w+/" + std::to_string(colorNo));
      colorNo = colorNo % 8 + 1;
      v.assign("C", Value(colorNo));
    }
    // The poll does not block, so the list keeps drawing until a key arrives.
    if (auto k = ctx.keys->pollForKey()) {
      key = *k;
      break;
    }
  }
  WCLOSE(ctx);
  s.setColor(color);
  s.restore(1, 1, 23, 79, saved);
  return key;
}

}  // namespace

void AFTERDAK(Context& ctx) {
  ctx.screen->setCursorShape(0);
  const bool stock = open(ctx, 1, "indistk", "indistk");
  const bool items = open(ctx, 2, "mastpos", "mastpos1");
  int key = 0;
  // Any key ends either phase, a bound one too: its handler would run on top
  // of a display that needs the tables it may close.
  if (stock && items && !ctx.keys->waitAnyKey(5.0)) key = display(ctx);
  ctx.vars.assign("I", Value(key));
  ctx.keys->clear();
  // The key is mapped into 0 to 255 before it is put back: -1 gives 255 and 300 gives 44. Clearing
  // the buffer first makes it the only key the caller reads next.
  ctx.keys->put(((key % 256) + 256) % 256);
  ctx.tables->closeAll();
}

void registerStockDisplayRoutines(Registry& r) {
  r.add(
      "AFTERDAK",
      [](Context& c, const Args&) -> Value {
        AFTERDAK(c);
        return {};
      },
      "AFTERDAK(): scrolling stock display after 5 s without a key; hands back the ending key");
}

}  // namespace pos
