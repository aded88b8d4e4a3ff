/*
 * Generates the demo shop folder. writeDemoShop writes GROUP, then MASTPOS and indistk side by
 * side, one item at a time, from makeItem. It collects the barcode assignments and writes PETAKOD
 * after the items, then the name tables from writeDemoMasters, and an empty file for every other
 * table of the layout. Last, it builds the layout's indexes through a Workspace and notes their
 * keys. Items are derived from two mt19937 streams seeded from `seed`; the number and order of
 * draws on each stream set every later value.
 */
#include "shop/demo_shop.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shop/dbf_bulk_writer.h"
#include "shop/demo_catalog.h"
#include "shop/demo_masters.h"
#include "shop/index_keys.h"
#include "platform/os/clock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/table/table_names.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

// Every error ends the generation: nobody is there to choose.
struct PassOnErrors : ErrorHandler {
  // Every error is answered with Quit, so a failing index build stops the generation.
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

// Positions of MASTPOS fields in the layout, used as DbfBulkWriter field indexes; they must follow
// the layout's field order.
enum ItemField {
  kKode,
  kNama,
  kGroup,
  kUrt,
  kVend,
  kHjual,
  kStok,
  kBox,
  kPcs,
  kSatuan,
  kTgl,
  kSku,
  kSize,
  kPita,
  kSell,
  kCost1,
  kPakai
};

// Positions of indistk fields in the layout, in the same way.
enum StockField { kISku, kIPcs, kIPcsTk, kIPcsGd, kIPcsRs, kIKrt, kIBox };

constexpr std::string_view kSizes[] = {"S", "M", "L", "XL", "250ML", "400G", "NB-3BLN", "1KG"};

struct Item {
  std::string name, group, barcode, kode;
  bool deleted = false;
};

// Unique EAN-like barcodes whose characters 9 to 13 are never 00000.
std::string madeUpBarcode(long i) {
  // Three fixed digits, a five-digit block from i / 99999 and a five-digit block i % 99999 + 1 in
  // 1..99999. So i = 0 gives "8991000000001", and i = 99999 gives "8991000100001".
  char b[16];
  std::snprintf(b, sizeof b, "899%05ld%05ld", 10000 + (i / 99999) % 90000, i % 99999 + 1);
  return b;
}

// Item codes in an order unlike the records', so that MASTPOS1 order matters.
std::string itemCode(long i) {
  char b[16];
  // Multiplying by 2654435761, which is odd and not a multiple of 5, is a one-to-one map modulo
  // 10^8. Codes are therefore unique for i below 100,000,000: i = 0 gives "00000000" and i = 1
  // gives "54435761".
  std::snprintf(b, sizeof b, "%08llu",
                (unsigned long long)(uint64_t(i) * 2654435761ULL % 100000000ULL));
  return b;
}

// The first catalog.size() items copy the catalog, with barcodes made up where the catalog has
// none. Later items draw from rng: a random catalog name cut to 22 characters plus an ending,
// lowercased in 3 cases of 100. The group is a demo group in 20 of 200 cases, "XX99" in 1 and the
// base item's group otherwise. The barcode has "00000" at positions 9 to 13 in 1 case of 100 and
// is cut to 7 characters in another. A KODE is given in 1 of 20 cases, and 1 in 100 items is
// deleted.
Item makeItem(long i, std::mt19937& rng) {
  const auto catalog = demoCatalog();
  if (size_t(i) < catalog.size()) {
    const DemoItem& d = catalog[size_t(i)];
    return {std::string(d.name), std::string(d.group),
            d.barcode.empty() ? madeUpBarcode(i) : std::string(d.barcode), std::string(d.kode),
            d.deleted};
  }
  // The catalog must not be empty, or the modulo divides by zero.
  const DemoItem& base = catalog[rng() % catalog.size()];
  const auto endings = demoNameEndings();
  Item it;
  it.name =
      std::string(base.name.substr(0, 22)) + " " + std::string(endings[rng() % endings.size()]);
  if (rng() % 100 < 3)
    for (char& c : it.name) c = char(std::tolower((unsigned char)c));
  const auto groups = demoGroups();
  const unsigned g = rng() % 200;
  it.group = g < 20    ? std::string(groups[g % groups.size()].code)
             : g == 20 ? "XX99"
                       : std::string(base.group);
  const unsigned b = rng() % 100;
  it.barcode = madeUpBarcode(i);
  if (b == 0) it.barcode.replace(8, 5, "00000");
  if (b == 1) it.barcode.resize(7);
  if (rng() % 20 == 0) {
    const auto codes = demoAssignmentCodes();
    it.kode = std::string(codes[rng() % codes.size()]);
  }
  it.deleted = rng() % 100 == 0;
  return it;
}

// The fields of a table the layout holds; the demo's own tables must be there.
const ShopTable& tableOf(const ShopLayout& layout, std::string_view file) {
  // A layout without one of the demo's own tables throws here, before that table is written.
  if (const ShopTable* t = layout.table(file)) return *t;
  throw RtError("The shop's layout has no table " + std::string(file));
}

void writeGroups(FileSystem& fs, const std::string& dir, const ShopLayout& layout) {
  DbfBulkWriter w(fs, dir + "/GROUP.dbf", tableOf(layout, "GROUP").fields);
  for (const DemoGroup& g : demoGroups()) {
    w.begin();
    w.text(0, g.code);
    w.text(1, g.name);
    if (g.deleted) w.markDeleted();
  }
  w.finish();
}

}  // namespace

void writeDemoShop(FileSystem& fs, const std::string& dir, long items, unsigned seed,
                   const ShopLayout& layout) {
  // Any negative count gives the default of 300 items.
  if (items < 0) items = kDefaultDemoItems;
  std::filesystem::create_directories(dir);
  std::mt19937 rng(seed);
  writeGroups(fs, dir, layout);

  DbfBulkWriter master(fs, dir + "/MASTPOS.dbf", tableOf(layout, "MASTPOS").fields);
  // Both writers stay open through the loop, which adds records to MASTPOS and indistk in turn.
  DbfBulkWriter stock(fs, dir + "/indistk.dbf", tableOf(layout, "indistk").fields);
  // A second stream for the fields the lookups read, so that the job's
  // fields come out as they always did for a seed.
  std::mt19937 rng2(seed + 1);
  auto addStock = [&](const std::string& code) {
    stock.begin();
    stock.text(kISku, code);
    // I_PCS ranges from -100 to 1899, so negative stock occurs.
    stock.number(kIPcs, double(rng2() % 2000) - 100);
    stock.number(kIPcsTk, double(rng2() % 500));
    stock.number(kIPcsGd, double(rng2() % 3000));
    stock.number(kIPcsRs, double(rng2() % 50));
    stock.number(kIKrt, double(rng2() % 20));
    stock.number(kIBox, double(rng2() % 12));
  };
  std::vector<std::pair<std::string, std::string>> assignments;
  const auto extra = demoExtraAssignments();
  // The first extra assignment is written before the items' assignments and the rest after them,
  // so repeated barcodes appear in both orders; the list must not be empty.
  assignments.emplace_back(extra[0].barcode, extra[0].kode);

  static constexpr std::string_view kOldCodes[] = {"9999", "9001", "9006", "9009",
                                                   "9002", "    ", "9015"};
  static constexpr std::string_view kUnits[] = {"PCS", "BOX", "KRT", "PAK", "BTL"};
  const Date first = Date::fromYmd(2024, 1, 1);
  for (long i = 0; i < items; ++i) {
    const Item it = makeItem(i, rng);
    const std::string code = itemCode(i);
    master.begin();
    master.text(kKode, code);
    master.text(kNama, it.name);
    master.text(kGroup, it.group);
    master.text(kUrt, it.barcode);
    master.text(kVend, kOldCodes[rng() % std::size(kOldCodes)]);
    // Prices run from 500 * 50 = 25000 to 50499 * 50 = 2524950, in steps of 50.
    master.number(kHjual, double(500 + rng() % 50000) * 50);
    master.number(kStok, double(rng() % 500));
    const double box = double(1 + rng() % 12), pcs = double(1 + rng() % 24);
    // Pack sizes of 0 and boxes of a dozen, which the quantity formats treat apart.
    master.number(kBox, i % 17 == 3 ? 0 : box);
    // i = 1 gives 12 through the first test, i = 4 gives 0 through the second, and other items
    // draw 1..24.
    master.number(kPcs, i % 5 == 1 ? 12 : i % 23 == 4 ? 0 : pcs);
    master.text(kSatuan, kUnits[rng() % std::size(kUnits)]);
    // Days 0 to 364 from 1 January 2024.
    master.date(kTgl, first + int(rng() % 365));
    master.text(kSku, code);
    master.text(kSize, kSizes[rng2() % std::size(kSizes)]);
    char pita[16];
    std::snprintf(pita, sizeof pita, "R%02u-%02uKA", unsigned(rng2() % 30), unsigned(rng2() % 12));
    master.text(kPita, pita);
    const double sell = double(500 + rng2() % 50000) * 50;
    master.number(kSell, sell);
    // Cost is 80% of the price with the fraction dropped: 25000 gives 20000.
    master.number(kCost1, double(long(sell * 0.8)));
    master.text(kPakai, rng2() % 10 == 0 ? "0" : "1");
    if (it.deleted) master.markDeleted();
    if (!it.kode.empty()) assignments.emplace_back(it.barcode, it.kode);
    // Items with i % 7 == 5 get no stock record. Each fiftieth item also gets a stock record under
    // its code with the first two characters replaced by "99": i = 0 gives "99000000".
    if (i % 7 != 5) addStock(code);  // some items have no stock record
    // Stock of items that are not in the item master.
    if (i % 50 == 0) addStock("99" + code.substr(2));
  }
  master.finish();
  stock.finish();

  for (size_t k = 1; k < extra.size(); ++k)
    assignments.emplace_back(extra[k].barcode, extra[k].kode);
  DbfBulkWriter petakod(fs, dir + "/PETAKOD.dbf", tableOf(layout, "PETAKOD").fields);
  for (const auto& [barcode, kode] : assignments) {
    petakod.begin();
    petakod.text(0, barcode);
    petakod.text(1, kode);
  }
  petakod.finish();

  writeDemoMasters(fs, dir, layout);
  // A table of the layout the demo has no rows for is there, empty.
  for (const ShopTable& t : layout.tables)
    if (!fs.resolve(dir + "/" + t.file + ".dbf")) DbfBulkWriter(fs, dir + "/" + t.file + ".dbf", t.fields).finish();

  Settings settings;
  PassOnErrors errors;
  SteadyClock clock;
  Workspace ws(fs, settings, errors, clock);
  // Each table with at least one index of the layout is opened exclusive once, all its indexes are
  // built, and then it is closed; tables without an index are not opened.
  for (const ShopTable& t : layout.tables) {
    bool open = false;
    for (const KeptIndex& k : layout.indexes) {
      if (!equalsNoCase(k.table, t.file)) continue;
      if (!open) ws.use(dir + "/" + t.file, OpenMode::Exclusive);
      open = true;
      ws.createIndex(dir + "/" + k.file, k.expression);
    }
    if (open) ws.close();
  }
  // The keys are noted so that examineFolder can rebuild an index whose header is lost.
  noteKeys(fs, dir, layout.indexes);
}

}  // namespace pos
