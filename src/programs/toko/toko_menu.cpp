// The console's main screen and menu loop.
#include <memory>
#include <string>
#include <vector>

#include "posconsole.h"
#include "programs/toko/toko_console.h"
#include "programs/toko/toko_lock_wait.h"
#include "programs/toko/toko_menu_columns.h"

namespace pos {

Value callRoutine(Context& ctx, const char* routine, const Args& args) {
  return guarded(*ctx.errors, [&] { return ctx.routines->call(ctx, routine, args); },
                 [] { return Value(); });
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

void openTokoPanel(Context& ctx, int top, int bottom) {
  callRoutine(ctx, "WOPEN", {Value(double(top)), Value(double(kPanelLeft)), Value(double(bottom)),
                             Value(double(kPanelRight))});
}

void drawTokoPanel(Screen& scr, int top, int left, int bottom, int right, int titleColumn,
                   const std::string& title) {
  // The whole width inside the main frame: no piece of a menu entry the box
  // cuts stays beside it.
  scr.clearRegion(top, kPanelLeft, bottom, kPanelRight);
  scr.box(top, left, bottom, right, "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3");
  scr.say(top, titleColumn, title);
}

namespace {

// The work areas the shop's tables take.
constexpr int kShopAreas = 12;

// Hot-key routines run so far: time spent in one is no idle time at the menu.
int hotKeysRun = 0;

struct Entry {
  const char* text;  // as the menu shows it; its first letter chooses it
  const char* help;  // on the bottom row while the bar is on it
  void (*run)(Context&, const TokoSettings&);
};

// Routines that take no arguments of the console's own, called by name.
template <const char* Name>
void routine(Context& ctx, const TokoSettings&) {
  if (!tokoTablesThere(ctx, tokoTablesOf(Name))) return;
  guarded(*ctx.errors, [&] {
    try {
      ctx.routines->call(ctx, Name, {});
    } catch (const RtError& e) {
      if (!tokoPrintFailed(ctx, e)) throw;
    }
  }, [] {});
}
constexpr char kSysdate[] = "SYSDATE",
               kCalc[] = "P_CALC", kChat[] = "CHAT", kHelpPrin[] = "HELPPRIN",
               kHelpStk[] = "HELPSTK", kEjek[] = "EJEK";

// The stock display hands the key that ended it to its caller; at the menu
// that key only ends the display.
void stockDisplay(Context& ctx) {
  callRoutine(ctx, "AFTERDAK");
  while (ctx.keys->poll()) {
  }
}

// An entry that needs tables beyond the item master says which is missing.
template <void (*Run)(Context&)>
void needing(Context& ctx, const std::vector<std::string>& tables) {
  if (tokoTablesThere(ctx, tables)) Run(ctx);
}

const Entry kEntries[] = {
    {" Daftar Harga        ", "Daftar harga barang (F6)", [](Context& c, const TokoSettings& s) { tokoPriceList(c, s.get("PRNT")); }},
    {" Lihat Barang        ", "Cari barang: kode, barcode atau nama", [](Context& c, const TokoSettings&) { needing<tokoItemLookup>(c, {"MASTPOS", "GROUP", "indistk"}); }},
    {" Barcode Label       ", "Cetak label barcode ke printer", [](Context& c, const TokoSettings& s) { tokoLabels(c, s.get("PRNT")); }},
    {" Opname Stok         ", "Hitung stok barang: karton dan pcs", [](Context& c, const TokoSettings&) { needing<tokoStockCountEntry>(c, {"MASTPOS", "indistk"}); }},
    {" Riwayat Harga       ", "Perubahan harga per barang/hari", [](Context& c, const TokoSettings&) { tokoPriceHistory(c); }},
    {" Stok Akhir          ", "Stok setelah faktur terakhir", [](Context& c, const TokoSettings&) { needing<stockDisplay>(c, tokoTablesOf("AFTERDAK")); }},
    {" Ganti Tanggal       ", "Ganti tanggal kerja", routine<kSysdate>},
    {" Ubah Kategori       ", "Hitung ulang kategori semua barang", [](Context& c, const TokoSettings&) { needing<tokoCategoryBatch>(c, {"MASTPOS", "PETAKOD", "GROUP"}); }},
    {" Perawatan File      ", "Periksa file, bangun ulang index", [](Context& c, const TokoSettings&) { tokoTableCare(c); }},
    {" Kalkulator          ", "Kalkulator (Alt+F1)", routine<kCalc>},
    {" Notes / Catatan     ", "Catatan (Alt+F2)", routine<kChat>},
    {" Help Printer        ", "Petunjuk setting printer (F7)", routine<kHelpPrin>},
    {" Info Stok           ", "Petunjuk proses stok (F10)", routine<kHelpStk>},
    {" Eject Kertas        ", "Majukan kertas printer (F9)", routine<kEjek>},
};
constexpr int kEntryCount = int(sizeof kEntries / sizeof kEntries[0]);

void drawMainScreen(Context& ctx, const TokoSettings& s) {
  Screen& scr = *ctx.screen;
  scr.setColor(s.get("COLOR"));
  scr.clear();
  scr.box(0, 0, 23, 79, "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA");
  const std::string title = " " + s.get("NM_PERS3") + " ";
  scr.say(0, (80 - int(title.size())) / 2, title);
  callRoutine(ctx, "ALFABET", {Value(std::string("TOKO")), Value(22.0)});
  scr.setColor(s.get("COLOR"));
  callRoutine(ctx, "HARI");
}

// The chosen entry's help, where the bottom row has room after the date.
void showHelp(Context& ctx, int choice) {
  std::string help = kEntries[choice - 1].help;
  help.resize(44, ' ');
  ctx.screen->say(24, 35, help);
}

// Three columns of five, down the first column first.
MenuPlace entryPlace(int i) { return {12 + i % 5 * 2, 4 + i / 5 * 25}; }

void addPrompts(LightBarMenu& menu) {
  for (int i = 0; i < kEntryCount; ++i) menu.prompt(entryPlace(i).row, entryPlace(i).col, kEntries[i].text);
}

int entryBeside(int choice, int k) {
  std::vector<MenuPlace> places;
  for (int i = 0; i < kEntryCount; ++i) places.push_back(entryPlace(i));
  return entryBeside(places, choice, k == key::Left ? -1 : 1);
}

bool isMove(int k) {
  return k == key::Up || k == key::Down || k == key::Left || k == key::Right || k == key::Home ||
         k == key::End;
}

}  // namespace

std::string prepareToko(Context& ctx, const TokoSettings& s) {
  // A routine waiting for a table or a record another program holds says so
  // on the bottom row instead of leaving the clerk at a still screen.
  ctx.onLockWait = [row = std::make_shared<TokoWaitRow>(ctx)](const LockWait& w) {
    if (w.ended) return row->clear();
    row->show(w.append ? "record baru " + w.file
              : w.recno ? "record " + std::to_string(w.recno) + " " + w.file
                        : w.file);
  };
  ctx.settings.dateFormat = s.get("DATEFORMAT");
  ctx.settings.defaultOpenMode = OpenMode::Shared;
  ctx.vars.declarePublic("NO_LYR", 0);
  for (const char* name : {"NM_PERS3", "MASTER", "PRNT", "KONSOL"}) {
    ctx.vars.declarePublic(name);
    ctx.vars.assign(name, Value(s.get(name)));
  }
  ctx.vars.declarePublic("direk");
  ctx.vars.assign("direk", Value(s.get("DIREK")));
  ctx.vars.declarePublic("invoice");
  ctx.vars.assign("invoice", Value(std::string("")));
  for (const char* name : {"BACKUP1", "BACKUP2", "DATE"}) {
    const std::string& v = s.get(name);
    Date d;
    if (!v.empty())
      d = Date::fromYmd(std::stoi(v.substr(0, 4)), std::stoi(v.substr(5, 2)), std::stoi(v.substr(8, 2)));
    else if (std::string(name) == "DATE")
      d = ctx.clock->today();
    ctx.vars.declarePublic(name);
    ctx.vars.assign(name, Value(d));
  }
  // The suite's hot keys, as its programs bind them at their start.
  ctx.keys->bind(key::AltF1, "P_CALC");
  ctx.keys->bind(key::F6, "DAFHRG");
  ctx.keys->bind(key::F7, "HELPPRIN");
  ctx.keys->bind(key::F9, "EJEK");
  ctx.keys->bind(key::F10, "HELPSTK");
  ctx.keys->bind(key::AltF2, "CHAT");
  // A hot key's routine may close every table (the price list does); the
  // routine it interrupted finds the shop's tables open again.
  ctx.keys->setDispatcher([&ctx](const std::string& routine, int key) {
    ++hotKeysRun;
    auto chain = ctx.vars.callChain();
    const std::string reading = ctx.keys->reading();
    Screen& scr = *ctx.screen;
    const int row = scr.row(), col = scr.col(), shape = scr.cursorShape();
    Workspace& ws = *ctx.tables;
    const bool shopOpen = ws.areaOf("Mastpos") == 1;
    const int area = ws.current();
    // Where each area stood: what the interrupted routine acts on next is
    // the record it had, not the first of a table opened again.
    std::vector<uint32_t> records;
    for (int n = 1; shopOpen && n <= kShopAreas; ++n) {
      ws.select(n);
      records.push_back(ws.used() ? ws.recno() : 0);
    }
    ws.select(area);
    if (tokoTablesThere(ctx, tokoTablesOf(routine))) {
      try {
        ctx.routines->call(ctx, routine, {Value(chain.empty() ? std::string() : chain.front()),
                                          Value(0), Value(reading)});
      } catch (const RtError& e) {
        if (!tokoPrintFailed(ctx, e)) throw;
      }
    }
    // A routine that failed half-way has not bound its key again.
    if (!ctx.keys->binding(key)) ctx.keys->bind(key, routine);
    if (shopOpen && ws.areaOf("Mastpos") != 1) {
      reopenTokoTables(ctx);
      for (size_t i = 0; i < records.size(); ++i) {
        const int n = int(i) + 1;
        ws.select(n);
        if (records[i] != 0 && ws.used() && records[i] <= ws.recCount()) ws.go(records[i]);
      }
      ws.select(area);
    }
    scr.setCursor(row, col);
    scr.setCursorShape(shape);
    ctx.keys->setReading(reading);
  });
  std::string error;
  std::vector<std::string> absent;
  openShopTables(ctx, error, shopLayout(), &absent);
  return error;
}

void reopenTokoTables(Context& ctx) {
  ctx.tables->closeAll();
  std::string error;
  std::vector<std::string> absent;
  openShopTables(ctx, error, shopLayout(), &absent);
  if (!error.empty()) callRoutine(ctx, "MESS", {Value(error)});
}

void runTokoMenu(Context& ctx, const TokoSettings& s) {
  const double idle = std::stod(s.get("IDLE"));
  int choice = 1;
  bool redraw = true;
  for (;;) {
    // Only an entry or the stock display changes more than the bar.
    if (redraw) drawMainScreen(ctx, s);
    redraw = false;
    LightBarMenu menu(ctx);
    addPrompts(menu);
    // The platform's menu reads its keys itself; the first key of each round
    // is awaited here so that a quiet menu can hand over to the stock display.
    showHelp(ctx, choice);
    ctx.keys->put(key::Esc);  // the run only draws the bar
    menu.run(choice);
    const int hotKeysBefore = hotKeysRun;
    const auto k = idle > 0 ? ctx.keys->wait(idle) : std::optional<int>(ctx.keys->wait());
    if (!k && hotKeysRun != hotKeysBefore) continue;
    if (!k) {
      // Without its tables the display would only bring alerts.
      bool tablesThere = true;
      for (const std::string& t : tokoTablesOf("AFTERDAK")) tablesThere = tablesThere && ctx.fs->resolve(t + ".dbf");
      if (!tablesThere) continue;
      stockDisplay(ctx);
      reopenTokoTables(ctx);
      redraw = true;
      continue;
    }
    if (*k == key::Left || *k == key::Right) {
      choice = entryBeside(choice, *k);
      continue;
    }
    if (!isMove(*k) && *k != key::Enter && *k != key::Esc && !(*k > 32 && *k < 127)) continue;
    LightBarMenu again(ctx);
    addPrompts(again);
    ctx.keys->put(*k);
    if (isMove(*k)) ctx.keys->put(key::Enter);
    const int chosen = again.run(choice);
    if (isMove(*k)) {
      choice = chosen ? chosen : choice;
      continue;
    }
    if (chosen == 0) {
      if (callRoutine(ctx, "OK", {Value(std::string(" Keluar?"))}).logicalOr(false)) return;
      redraw = true;
      continue;
    }
    choice = chosen;
    showHelp(ctx, choice);
    guarded(*ctx.errors, [&] { kEntries[chosen - 1].run(ctx, s); }, [] {});
    reopenTokoTables(ctx);
    redraw = true;
  }
}

}  // namespace pos
