#include "reports/price_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/table/dbf_create.h"
#include "support/toolkit_fixture.h"

namespace pos {
namespace {

struct Item {
  std::string sku, name, size;
  double sell;
  std::string urt, pakai;
  int stock;  // -1: no stock record
};

// Name order: ABC, BEDAK, DIAPER; code order: BEDAK, DIAPER, ABC; barcode
// order: BEDAK, DIAPER, ABC. CUTTON and ZZ do not pass the filter.
const std::vector<Item> kItems = {
    {"01000005", "ABC BABY OIL", "100ML", 12500, "899300000000599", "1", 15},
    {"01000002", "BEDAK BAYI", "200G", 7000, "8991000000002", "1", -1},
    {"01000001", "CUTTON BUD", "S", 3000, "8990000000001", "0", 4},
    {"01000004", "DIAPER M", "M", 1234567, "8992000000004", "1", 1234},
    {"01000003", "ZZ HIDDEN", "L", 10, "8994000000003", "2", 9},
};

class PriceList : public testing::ToolkitFixture {
 protected:
  PriceList() {
    keys.setDispatcher(
        [this](const std::string& routine, int) { routines.call(ctx, routine, {}); });
    makeShop("", kItems);
  }
  void makeShop(const std::string& folder, const std::vector<Item>& items) {
    const std::string p = folder.empty() ? "" : folder + "/";
    if (!folder.empty()) std::filesystem::create_directories(dir + "/" + folder);
    createTable(fs, p + "MASTPOS.dbf",
                {{"M_SKU", 'C', 8, 0},
                 {"M_NAMA", 'C', 30, 0},
                 {"M_SIZE", 'C', 8, 0},
                 {"M_SELL", 'N', 12, 0},
                 {"M_URT", 'C', 15, 0},
                 {"M_PAKAI", 'C', 1, 0}});
    ws.select(9);
    ws.use(p + "MASTPOS", OpenMode::Exclusive);
    for (const auto& i : items) {
      ws.append();
      ws.setField("M_SKU", Value(i.sku));
      ws.setField("M_NAMA", Value(i.name));
      ws.setField("M_SIZE", Value(i.size));
      ws.setField("M_SELL", Value(i.sell));
      ws.setField("M_URT", Value(i.urt));
      ws.setField("M_PAKAI", Value(i.pakai));
    }
    ws.createIndex(p + "MASTPOS1", "M_SKU");
    ws.createIndex(p + "MASTPOS2", "M_NAMA");
    ws.createIndex(p + "MASTPOS4", "M_URT");
    ws.close();
    if (folder.empty()) {
      createTable(fs, "indistk.dbf", {{"I_SKU", 'C', 8, 0}, {"I_PCSTK", 'N', 8, 0}});
      ws.use("indistk", OpenMode::Exclusive);
      for (const auto& i : items) {
        if (i.stock < 0) continue;
        ws.append();
        ws.setField("I_SKU", Value(i.sku));
        ws.setField("I_PCSTK", Value(i.stock));
      }
      ws.createIndex("indistk", "I_SKU");
      ws.createIndex("indistk1", "STR(I_PCSTK,8)+I_SKU");
      ws.createIndex("indistk2", "I_SKU");
      ws.close();
    }
    ws.select(1);
  }
  // Runs the price list as a caller with SKU and BARCO of its own.
  Value run() {
    ctx.vars.pushFrame("CALLER");
    ctx.vars.declarePrivate("SKU", Value("caller"));
    ctx.vars.declarePrivate("BARCO", Value("caller"));
    Value v = routines.call(ctx, "DAFHRG", {Value("P"), Value(1), Value("")});
    sku = ctx.vars.get("SKU");
    barco = ctx.vars.get("BARCO");
    ctx.vars.popFrame();
    return v;
  }
  // The shown row of an item in the browse, -1 when not shown.
  static int rowOf(const std::string& screen, const std::string& name) {
    for (int r = 8; r <= 20; ++r)
      if (row(screen, r).find(name) != std::string::npos) return r;
    return -1;
  }
  bool anyTableOpen() {
    for (int a = 1; a <= 20; ++a) {
      ws.select(a);
      if (ws.used()) return true;
    }
    return false;
  }
  Value sku, barco;
};

TEST_F(PriceList, ScreenColumnsAndTheItemHandedBack) {
  screen.setColor("gr+/b");
  screen.say(12, 30, "caller's screen");
  const std::string before = screenText();
  keys.bind(key::F6, "DAFHRG");
  // Keys a second apart, so the browser finds the buffer empty and calls its handler.
  script.type(key::Down, 1'000'000);
  script.type(key::Esc, 2'000'000);
  EXPECT_EQ(run(), Value(0));
  const std::string s = atWaits.at(1);  // after the first key handler call
  EXPECT_EQ(row(s, 2).substr(1, 78), "\xD5" + std::string(76, '\xCD') + "\xB8");
  EXPECT_EQ(row(s, 23).substr(1, 9), "\xD4" + std::string(8, '\xCD'));
  EXPECT_EQ(row(s, 23).substr(10, 12), "F1=KODE/NAMA");
  for (int r = 0; r < 4; ++r) {
    std::string want = kPriceListBanner[r];
    for (char& c : want) c = c == 'X' ? '\xB2' : ' ';
    EXPECT_EQ(row(s, 3 + r).substr(15, 49), want) << r;
  }
  EXPECT_EQ(row(s, 7).substr(2, 76), "\xD5" + std::string(74, '\xCD') + "\xB8");
  EXPECT_EQ(row(s, 21).substr(2, 76), "\xD4" + std::string(74, '\xCD') + "\xBE");
  EXPECT_NE(s.find("NAMA BARANG"), std::string::npos);
  EXPECT_NE(s.find("HARGA"), std::string::npos);
  EXPECT_NE(s.find("NORMAL"), std::string::npos);
  EXPECT_NE(s.find("STOK"), std::string::npos);
  EXPECT_NE(s.find("KODE"), std::string::npos);
  // Name order, filtered items absent, stock 0 without a record.
  const int abc = rowOf(s, "ABC BABY OIL" + std::string(18, ' ') + "  100ML"),
            bedak = rowOf(s, "BEDAK BAYI" + std::string(20, ' ') + "  200G"),
            diaper = rowOf(s, "DIAPER M" + std::string(22, ' ') + "  M");
  ASSERT_GT(abc, 0);
  EXPECT_EQ(bedak, abc + 1);
  EXPECT_EQ(diaper, abc + 2);
  EXPECT_EQ(rowOf(s, "CUTTON"), -1);
  EXPECT_EQ(rowOf(s, "ZZ HIDDEN"), -1);
  EXPECT_NE(row(s, abc).find("   12,500"), std::string::npos) << row(s, abc);
  EXPECT_NE(row(s, abc).find("   15"), std::string::npos);
  EXPECT_NE(row(s, abc).find("01000005"), std::string::npos);
  EXPECT_NE(row(s, bedak).find("    0"), std::string::npos) << row(s, bedak);
  EXPECT_NE(row(s, diaper).find("1,234,567"), std::string::npos) << row(s, diaper);
  EXPECT_NE(row(s, diaper).find("1,234"), std::string::npos);
  // Handed back: the item under the cursor, its barcode cut to 13.
  EXPECT_EQ(sku, Value("01000002"));
  EXPECT_EQ(barco, Value("8991000000002"));
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(screen.color(), "gr+/b");
  EXPECT_EQ(keys.binding(key::F6), "DAFHRG");
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
  EXPECT_FALSE(anyTableOpen());
}

TEST_F(PriceList, BarcodeCutToThirteen) {
  script.type(key::Esc);
  run();
  EXPECT_EQ(sku, Value("01000005"));
  EXPECT_EQ(barco, Value("8993000000005"));
}

// The search tries the code, then the barcode, then the name; the index that
// found the item stays controlling, which the next cursor move shows.
TEST_F(PriceList, SearchByCodeBarcodeOrName) {
  struct Case {
    std::string typed;
    int move;  // key after the search
    std::string handed;
    bool notFound;
  } cases[] = {
      {"01000004", key::Down, "01000005", false},  // code order: DIAPER, then ABC
      {"8993", key::Up, "01000004", false},        // barcode order: DIAPER before ABC
      {"bedak", key::Down, "01000004", false},     // typed in capitals; name order
      {"DIAP", key::Up, "01000002", false},
      {"01000001", key::Down, "01000002", true},  // CUTTON is filtered out: not found
      {"XYZ", key::Down, "01000002", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    atWaits.clear();
    script.type(key::F1);
    script.type(c.typed);
    script.type(key::Enter);
    if (c.notFound) script.type(key::Enter);  // the message box
    script.type(c.move);
    script.type(key::Esc);
    run();
    EXPECT_EQ(sku, Value(c.handed));
    bool shown = false;
    for (const auto& w : atWaits)
      shown = shown || row(w, 22).find(" Tidak ketemu ") != std::string::npos;
    EXPECT_EQ(shown, c.notFound);
    // The search line as it waited for input, then the hint written again.
    bool asked = false;
    for (const auto& w : atWaits) asked = asked || row(w, 22).substr(4, 11) == "KODE/NAMA :";
    EXPECT_TRUE(asked);
    EXPECT_EQ(row(atWaits.back(), 23).substr(10, 12), "F1=KODE/NAMA");
  }
}

TEST_F(PriceList, EnterStartsAgainFromTheTopInNameOrder) {
  script.type(key::F1);
  script.type("8993");
  script.type(key::Enter);  // barcode order now, on ABC
  script.type(key::Enter);  // a new pass
  script.type(key::Down);   // in name order: BEDAK
  script.type(key::Esc);
  run();
  EXPECT_EQ(sku, Value("01000002"));
}

TEST_F(PriceList, F6InsideDoesNothing) {
  keys.bind(key::F6, "DAFHRG");
  script.type(key::F6);
  script.type(key::Down);
  script.type(key::Esc);
  EXPECT_EQ(run(), Value(0));
  EXPECT_EQ(sku, Value("01000002"));
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
  EXPECT_EQ(keys.binding(key::F6), "DAFHRG");
}

TEST_F(PriceList, NoItemPassesTheFilterAndEscStillEnds) {
  std::vector<Item> none = kItems;
  for (auto& i : none) i.pakai = "0";
  makeShop("", none);
  script.type(key::Enter);
  script.type(key::Down);
  script.type(key::Esc);
  EXPECT_EQ(run(), Value(0));
  EXPECT_EQ(sku, Value(std::string(8, ' ')));
  EXPECT_FALSE(anyTableOpen());
}

TEST_F(PriceList, TheCallersTablesAreClosedAndItsAliasesDoNotConfuseTheLookup) {
  ws.select(2);
  ws.use("MASTPOS", OpenMode::Shared);
  ws.select(3);
  ws.use("indistk", OpenMode::Shared);
  ws.addIndex("indistk1");  // another order in the caller's area
  script.type(key::Esc);
  run();
  const std::string s = atWaits.back();
  const int abc = rowOf(s, "ABC BABY OIL");
  ASSERT_GT(abc, 0);
  EXPECT_NE(row(s, abc).find("   15"), std::string::npos) << row(s, abc);
  EXPECT_FALSE(anyTableOpen());
}

TEST_F(PriceList, ItemMasterOfTheShopFolderWhenMasterSaysToko) {
  makeShop("toko", {{"07000001", "SHOP ITEM", "X", 1, "1", "1", -1}});
  ctx.vars.declarePublic("MASTER", Value("TOKO 1"));
  ctx.vars.declarePublic("direk", Value("toko"));
  script.type(key::Esc);
  run();
  EXPECT_EQ(sku, Value("07000001"));
  ctx.vars.assign("MASTER", Value("PUSAT"));
  script.type(key::Esc);
  run();
  EXPECT_EQ(sku, Value("01000005"));
}

class PriceListOpenFailure : public PriceList {
 protected:
  PriceListOpenFailure() {
    // The suite's files as another program spells them.
    for (const auto& f : {"customer.DBF", "INV07.dbf", "SALESMAN.dbf", "NOMOR.DBF"})
      createTable(fs, f, {{"X", 'C', 1, 0}});
    ctx.vars.declarePublic("invoice", Value("inv07"));
  }
  std::set<std::string> files() {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      out.insert(e.path().filename().string());
    return out;
  }
  void expectEndedInOrder(const std::string& before) {
    EXPECT_EQ(screenText(), before);  // the outer layer popped
    EXPECT_EQ(screen.color(), "w+/1");
    EXPECT_EQ(keys.binding(key::F6), "DAFHRG");
    EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
    EXPECT_FALSE(anyTableOpen());
  }
};

TEST_F(PriceListOpenFailure, StockHeldByAnotherProgram) {
  Workspace other(fs, ctx.settings, errors, clock);
  other.use("indistk", OpenMode::Exclusive);
  screen.setColor("w+/1");
  keys.bind(key::F6, "DAFHRG");
  const std::string before = screenText();
  const auto filesBefore = files();
  EXPECT_EQ(run(), Value());
  expectEndedInOrder(before);
  EXPECT_EQ(files(), filesBefore);  // no new file
  for (const auto& f : {"MASTPOS.dbf", "customer.DBF", "INV07.dbf", "SALESMAN.dbf", "NOMOR.DBF"})
    EXPECT_EQ(firstByte(f), 0x1A) << f;
  EXPECT_EQ(sku, Value("caller"));
  other.closeAll();
  // Open again later, as the message of the other case asks.
  script.type(key::Esc);
  EXPECT_EQ(run(), Value(0));
}

TEST_F(PriceListOpenFailure, ItemMasterHeldByAnotherProgram) {
  Workspace other(fs, ctx.settings, errors, clock);
  other.use("MASTPOS", OpenMode::Exclusive);
  screen.setColor("w+/1");
  keys.bind(key::F6, "DAFHRG");
  const std::string before = screenText();
  script.type(key::Enter, 60'000'000);  // the message box, after the five attempts
  EXPECT_EQ(run(), Value());
  bool shown = false;
  for (const auto& w : atWaits)
    shown =
        shown || row(w, 22).find("Master file in used, please retry later...") != std::string::npos;
  EXPECT_TRUE(shown);
  expectEndedInOrder(before);
  EXPECT_EQ(firstByte("NOMOR.DBF"), 0x1A);
  EXPECT_EQ(firstByte("customer.DBF"), 0x03);
  other.closeAll();
}

}  // namespace
}  // namespace pos
