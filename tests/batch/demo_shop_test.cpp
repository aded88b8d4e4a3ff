// The demo shop: the same seed gives the same shop, its goods reach every
// rule and corner case the job has, and its indexes are sound.
#include "shop/demo_shop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "batch/category_rules.h"
#include "expected_codes.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos::testing {
namespace {

// Each test writes into its own fresh directory under /tmp, which is removed afterwards with
// whatever the test left in it.
class DemoShop : public ::testing::Test {
 protected:
  DemoShop() {
    char tmpl[] = "/tmp/posdemoXXXXXX";
    // mkdtemp replaces the XXXXXX in tmpl with a unique name and creates that directory.
    dir = mkdtemp(tmpl);
  }
  ~DemoShop() override { std::filesystem::remove_all(dir); }
  // Builds the path of a file inside one of the shop subdirectories a test writes, such as "a" or
  // "b".
  std::string path(const std::string& sub, const std::string& file) {
    return dir + "/" + sub + "/" + file;
  }
  std::string dir;
};

// Shops a and b share seed 1 and c uses seed 2; an item count of -1 gives the default size. Every
// file in a must equal its counterpart in b, and the set of file names, with their mixed case, is
// fixed. MASTPOS.dbf of a and c is compared from byte 4 on, past the header date, so only content
// can tell the seeds apart.
TEST_F(DemoShop, SameSeedSameBytesOtherSeedOtherShop) {
  writeDemoShop(realFileSystem(), dir + "/a", -1, 1);
  writeDemoShop(realFileSystem(), dir + "/b", -1, 1);
  writeDemoShop(realFileSystem(), dir + "/c", -1, 2);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/a")) {
    const std::string f = e.path().filename().string();
    names.insert(f);
    std::string a = fileBytes(path("a", f)), b = fileBytes(path("b", f));
    // In a dbf header, bytes 1 to 3 hold the last update date, which differs between runs on
    // different days, so both copies blank them before comparing.
    if (f.ends_with(".dbf") || f.ends_with(".DBF")) {  // all but the update date
      a.replace(1, 3, "...");
      b.replace(1, 3, "...");
    }
    EXPECT_EQ(a, b) << f;
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"ntxkeys.txt",   "B.ntx",
                                   "MASTPOS.dbf",   "MASTPOS1.ntx", "MASTPOS2.ntx", "MASTPOS4.ntx",
                                   "GROUP.dbf",     "GROUP.ntx",    "PETAKOD.dbf",  "indistk.dbf",
                                   "indistk.ntx",   "indistk1.ntx", "indistk2.ntx", "Area.dbf",
                                   "area.ntx",      "TYPE.dbf",     "Type.ntx",     "salesman.dbf",
                                   "SALESMAN.ntx",  "Customer.dbf", "customer.ntx", "CUSTDLVR.dbf",
                                   "Custdlvr.ntx",  "cusgroup.dbf", "CUSGROUP.ntx", "Vendor.dbf",
                                   "vendor.ntx",    "BANK.dbf",     "Bank.ntx",     "GlAcc.dbf",
                                   "glacc.ntx",     "pers.dbf"}));
  EXPECT_NE(fileBytes(path("a", "MASTPOS.dbf")).substr(4),
            fileBytes(path("c", "MASTPOS.dbf")).substr(4));
}

// The default shop must exercise the category job fully. All 182 item rules must be hit by some
// name and barcode, and all 37 group prefixes reached through an item's group. It also needs
// deleted records, items whose group is missing, names in lower case, and barcodes shorter than
// their field, which end in a blank.
TEST_F(DemoShop, DefaultShopReachesEveryRuleAndCornerCase) {
  writeDemoShop(realFileSystem(), dir, -1, 1);
  const RawTable items = readRawTable(dir + "/MASTPOS.dbf");
  const RawTable groups = readRawTable(dir + "/GROUP.dbf");
  const RawTable petakod = readRawTable(dir + "/PETAKOD.dbf");
  ASSERT_EQ(items.records.size(), size_t(kDefaultDemoItems));

  std::set<int> rulesHit;
  std::set<std::string> groupPrefixesHit, codes;
  size_t deleted = 0, missingGroup = 0, lowerCase = 0, shortBarcode = 0;
  for (size_t i = 0; i < items.records.size(); ++i) {
    const std::string name = items.get(i, "M_NAMA"), urt = items.get(i, "M_URT");
    for (const ItemRule& r : itemRules())
      if (plainRuleHolds(r, name, urt)) rulesHit.insert(r.number);
    // seekLike finds the group as a seek on a G_KODE index would, and -1 counts as a missing
    // group.
    const long g = seekLike(groups, "G_KODE", items.get(i, "M_GROUP"));
    if (g < 0)
      ++missingGroup;
    else
      for (std::string_view p : groupPrefixes())
        if (groups.get(size_t(g), "G_NAMA").starts_with(p)) groupPrefixesHit.insert(std::string(p));
    deleted += items.deleted(i);
    lowerCase += name[0] >= 'a' && name[0] <= 'z';
    shortBarcode += urt.back() == ' ';
    codes.insert(expectedCode(items, i, groups, petakod));
  }
  EXPECT_EQ(rulesHit.size(), 182u);
  EXPECT_EQ(groupPrefixesHit.size(), 37u);
  EXPECT_GE(deleted, 3u);
  EXPECT_GE(missingGroup, 2u);
  EXPECT_GE(lowerCase, 4u);
  EXPECT_GE(shortBarcode, 2u);
  EXPECT_GE(codes.size(), 20u);  // every rule code, the defaults and assigned ones
  // A code shorter than M_VEND is stored padded with blanks.
  EXPECT_TRUE(codes.count("77  "));

  // PETAKOD must hold a KODE longer than M_VEND, which the job cuts to fit. It must also list at
  // least one barcode more than once, so that only the first in key order is used.
  std::map<std::string, int> seen;
  bool longKode = false;
  for (size_t i = 0; i < petakod.records.size(); ++i) {
    ++seen[petakod.get(i, "BARCODE")];
    longKode |= petakod.get(i, "KODE").find_last_not_of(' ') >= items.width("M_VEND");
  }
  EXPECT_TRUE(longKode);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.second > 1; }));
}

// With 20000 items and seed 4, each index must pass the structure check and hold exactly one entry
// per record of its table.
TEST_F(DemoShop, ScalesAndEveryIndexIsSound) {
  writeDemoShop(realFileSystem(), dir, 20000, 4);
  const size_t count = readRawTable(dir + "/MASTPOS.dbf").records.size();
  EXPECT_EQ(count, 20000u);
  for (const auto& [ntx, table] : {std::pair{"MASTPOS1", "MASTPOS"},
                                   {"MASTPOS2", "MASTPOS"},
                                   {"MASTPOS4", "MASTPOS"},
                                   {"GROUP", "GROUP"},
                                   {"indistk", "indistk"},
                                   {"indistk1", "indistk"},
                                   {"indistk2", "indistk"},
                                   {"customer", "Customer"},
                                   {"glacc", "GlAcc"}}) {
    // The index name is given in the case the shop writes it, which may differ from its table's
    // name.
    auto f = realFileSystem().open(dir + "/" + ntx + ".ntx", OpenAccess::Read);
    ASSERT_TRUE(f) << ntx;
    std::vector<NtxEntry> entries;
    const auto faults = checkNtxStructure(*f, &entries);
    EXPECT_TRUE(faults.empty()) << ntx << ": " << (faults.empty() ? "" : faults[0]);
    EXPECT_EQ(entries.size(), readRawTable(dir + "/" + table + ".dbf").records.size()) << ntx;
  }
}

// The lookup tables must hold their corner cases. Items need zero boxes, twelve or zero pieces,
// and an SKU equal to the item code. There must be SKUs without stock rows and stock rows without
// items, deleted records spread over four tables, and exactly one pers record.
TEST_F(DemoShop, TablesOfTheLookupsHoldTheirCornerCases) {
  writeDemoShop(realFileSystem(), dir, -1, 1);
  const RawTable items = readRawTable(dir + "/MASTPOS.dbf");
  const RawTable stock = readRawTable(dir + "/indistk.dbf");
  std::set<std::string> skus, stocked;
  size_t boxZero = 0, dozen = 0, pcsZero = 0;
  for (size_t i = 0; i < items.records.size(); ++i) {
    skus.insert(items.get(i, "M_SKU"));
    EXPECT_EQ(items.get(i, "M_SKU"), items.get(i, "M_KODE"));
    boxZero += std::stod(items.get(i, "M_BOX")) == 0;
    dozen += std::stod(items.get(i, "M_PCS")) == 12;
    pcsZero += std::stod(items.get(i, "M_PCS")) == 0;
  }
  for (size_t i = 0; i < stock.records.size(); ++i) stocked.insert(stock.get(i, "I_SKU"));
  EXPECT_GE(boxZero, 3u);
  EXPECT_GE(dozen, 3u);
  EXPECT_GE(pcsZero, 3u);
  // Field widths are fixed on both sides: M_SIZE narrow, M_PITA and C_ALAMAT wide enough for
  // longer values.
  EXPECT_LT(items.width("M_SIZE"), 10u);
  EXPECT_GT(items.width("M_PITA"), 5u);
  EXPECT_GT(readRawTable(dir + "/Customer.dbf").width("C_ALAMAT"), 30u);
  size_t withoutStock = 0, withoutItem = 0;
  for (const auto& s : skus) withoutStock += !stocked.count(s);
  for (const auto& s : stocked) withoutItem += !skus.count(s);
  EXPECT_GE(withoutStock, 10u);
  EXPECT_GE(withoutItem, 3u);
  size_t deleted = 0;
  for (const char* t : {"Area", "salesman", "Customer", "Vendor"}) {
    const RawTable r = readRawTable(dir + "/" + t + ".dbf");
    for (size_t i = 0; i < r.records.size(); ++i) deleted += r.deleted(i);
  }
  EXPECT_GE(deleted, 4u);
  EXPECT_EQ(readRawTable(dir + "/pers.dbf").records.size(), 1u);
}

}  // namespace
}  // namespace pos::testing
