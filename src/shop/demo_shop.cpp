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
#include "platform/os/clock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

// Every error ends the generation: nobody is there to choose.
struct PassOnErrors : ErrorHandler {
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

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

// M_KODE and M_SKU hold the same item code: the job's dry run names items by
// M_KODE, the rest of the suite by M_SKU. M_SIZE is narrower than the 10
// characters SEEKSIZE shows, M_PITA wider than SEEKLOK's 5.
const std::vector<FieldInfo> kItemFields = {
    {"M_KODE", 'C', 8, 0},   {"M_NAMA", 'C', 30, 0}, {"M_GROUP", 'C', 4, 0},
    {"M_URT", 'C', 13, 0},   {"M_VEND", 'C', 4, 0},  {"M_HJUAL", 'N', 12, 2},
    {"M_STOK", 'N', 8, 0},   {"M_BOX", 'N', 4, 0},   {"M_PCS", 'N', 4, 0},
    {"M_SATUAN", 'C', 5, 0}, {"M_TGL", 'D', 8, 0},   {"M_SKU", 'C', 8, 0},
    {"M_SIZE", 'C', 8, 0},   {"M_PITA", 'C', 8, 0},  {"M_SELL", 'N', 12, 0},
    {"M_COST1", 'N', 12, 0}, {"M_PAKAI", 'C', 1, 0},
};

enum StockField { kISku, kIPcs, kIPcsTk, kIPcsGd, kIPcsRs, kIKrt, kIBox };

const std::vector<FieldInfo> kStockFields = {
    {"I_SKU", 'C', 8, 0},   {"I_PCS", 'N', 8, 0}, {"I_PCSTK", 'N', 8, 0}, {"I_PCSGD", 'N', 8, 0},
    {"I_PCSRS", 'N', 8, 0}, {"I_KRT", 'N', 4, 0}, {"I_BOX", 'N', 4, 0},
};

constexpr std::string_view kSizes[] = {"S", "M", "L", "XL", "250ML", "400G", "NB-3BLN", "1KG"};

struct Item {
  std::string name, group, barcode, kode;
  bool deleted = false;
};

// Unique EAN-like barcodes whose characters 9 to 13 are never 00000.
std::string madeUpBarcode(long i) {
  char b[16];
  std::snprintf(b, sizeof b, "899%05ld%05ld", 10000 + (i / 99999) % 90000, i % 99999 + 1);
  return b;
}

// Item codes in an order unlike the records', so that MASTPOS1 order matters.
std::string itemCode(long i) {
  char b[16];
  std::snprintf(b, sizeof b, "%08llu",
                (unsigned long long)(uint64_t(i) * 2654435761ULL % 100000000ULL));
  return b;
}

Item makeItem(long i, std::mt19937& rng) {
  const auto catalog = demoCatalog();
  if (size_t(i) < catalog.size()) {
    const DemoItem& d = catalog[size_t(i)];
    return {std::string(d.name), std::string(d.group),
            d.barcode.empty() ? madeUpBarcode(i) : std::string(d.barcode), std::string(d.kode),
            d.deleted};
  }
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

void writeGroups(FileSystem& fs, const std::string& dir) {
  DbfBulkWriter w(fs, dir + "/GROUP.dbf", {{"G_KODE", 'C', 4, 0}, {"G_NAMA", 'C', 25, 0}});
  for (const DemoGroup& g : demoGroups()) {
    w.begin();
    w.text(0, g.code);
    w.text(1, g.name);
    if (g.deleted) w.markDeleted();
  }
  w.finish();
}

}  // namespace

void writeDemoShop(FileSystem& fs, const std::string& dir, long items, unsigned seed) {
  if (items < 0) items = kDefaultDemoItems;
  std::filesystem::create_directories(dir);
  std::mt19937 rng(seed);
  writeGroups(fs, dir);

  DbfBulkWriter master(fs, dir + "/MASTPOS.dbf", kItemFields);
  DbfBulkWriter stock(fs, dir + "/indistk.dbf", kStockFields);
  // A second stream for the fields the lookups read, so that the job's
  // fields come out as they always did for a seed.
  std::mt19937 rng2(seed + 1);
  auto addStock = [&](const std::string& code) {
    stock.begin();
    stock.text(kISku, code);
    stock.number(kIPcs, double(rng2() % 2000) - 100);
    stock.number(kIPcsTk, double(rng2() % 500));
    stock.number(kIPcsGd, double(rng2() % 3000));
    stock.number(kIPcsRs, double(rng2() % 50));
    stock.number(kIKrt, double(rng2() % 20));
    stock.number(kIBox, double(rng2() % 12));
  };
  std::vector<std::pair<std::string, std::string>> assignments;
  const auto extra = demoExtraAssignments();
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
    master.number(kHjual, double(500 + rng() % 50000) * 50);
    master.number(kStok, double(rng() % 500));
    const double box = double(1 + rng() % 12), pcs = double(1 + rng() % 24);
    // Pack sizes of 0 and boxes of a dozen, which the quantity formats treat apart.
    master.number(kBox, i % 17 == 3 ? 0 : box);
    master.number(kPcs, i % 5 == 1 ? 12 : i % 23 == 4 ? 0 : pcs);
    master.text(kSatuan, kUnits[rng() % std::size(kUnits)]);
    master.date(kTgl, first + int(rng() % 365));
    master.text(kSku, code);
    master.text(kSize, kSizes[rng2() % std::size(kSizes)]);
    char pita[16];
    std::snprintf(pita, sizeof pita, "R%02u-%02uKA", unsigned(rng2() % 30), unsigned(rng2() % 12));
    master.text(kPita, pita);
    const double sell = double(500 + rng2() % 50000) * 50;
    master.number(kSell, sell);
    master.number(kCost1, double(long(sell * 0.8)));
    master.text(kPakai, rng2() % 10 == 0 ? "0" : "1");
    if (it.deleted) master.markDeleted();
    if (!it.kode.empty()) assignments.emplace_back(it.barcode, it.kode);
    if (i % 7 != 5) addStock(code);  // some items have no stock record
    // Stock of items that are not in the item master.
    if (i % 50 == 0) addStock("99" + code.substr(2));
  }
  master.finish();
  stock.finish();

  for (size_t k = 1; k < extra.size(); ++k)
    assignments.emplace_back(extra[k].barcode, extra[k].kode);
  DbfBulkWriter petakod(fs, dir + "/PETAKOD.dbf", {{"BARCODE", 'C', 13, 0}, {"KODE", 'C', 6, 0}});
  for (const auto& [barcode, kode] : assignments) {
    petakod.begin();
    petakod.text(0, barcode);
    petakod.text(1, kode);
  }
  petakod.finish();

  Settings settings;
  PassOnErrors errors;
  SteadyClock clock;
  Workspace ws(fs, settings, errors, clock);
  auto index = [&](const char* table,
                   std::initializer_list<std::pair<const char*, const char*>> ntx) {
    ws.use(dir + "/" + table, OpenMode::Exclusive);
    for (const auto& [name, expr] : ntx) ws.createIndex(dir + "/" + name, expr);
    ws.close();
  };
  index("MASTPOS", {{"MASTPOS1", "M_SKU"}, {"MASTPOS2", "M_NAMA"}, {"MASTPOS4", "M_URT"}});
  index("GROUP", {{"GROUP", "G_KODE"}});
  index("indistk", {{"indistk", "I_SKU"},
                    {"indistk1", "STR(I_PCSTK,8)+I_SKU"},
                    {"indistk2", "STR(I_PCS,8)+I_SKU"}});
  writeDemoMasters(fs, dir);
  for (const DemoTable& t : demoShopTables()) {
    const std::string file(t.file), index(t.index);
    if (file == "MASTPOS" || file == "GROUP" || file == "indistk") continue;
    ws.use(dir + "/" + file, OpenMode::Exclusive);
    ws.createIndex(dir + "/" + index, ws.fields().front().name);
    ws.close();
  }
}

}  // namespace pos
