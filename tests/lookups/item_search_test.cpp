// Finding items by any part of the name, or the start of a code or barcode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/table/work_area.h"
#include "shop/item_search.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

struct Item {
  const char* sku;
  const char* name;
  const char* barcode;
  bool deleted = false;
};

class ItemSearchTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    createTable(fs, "MASTPOS.dbf",
                {{"M_SKU", 'C', 8, 0}, {"M_NAMA", 'C', 30, 0}, {"M_URT", 'C', 13, 0}});
    ws.select(1);
    ws.use("MASTPOS", OpenMode::Exclusive);
    const std::vector<Item> items = {
        {"10000001", "Susu Bendera 400G", "8991000000011"},
        {"10000002", "BEDAK BAYI 100G", "8991000000028"},
        {"10000003", "ANMUM susu hamil", "8992000000035"},
        {"20000004", "TISU BASAH", "8993000000042"},
        {"20000005", "SUSU KEDELAI", "8994000000059", true},
        {"30000006", "PAMPERS XL", "1000000100"},
    };
    for (const Item& i : items) {
      ws.append();
      ws.setField("M_SKU", Value(std::string(i.sku)));
      ws.setField("M_NAMA", Value(std::string(i.name)));
      ws.setField("M_URT", Value(std::string(i.barcode)));
      if (i.deleted) ws.deleteRecord();
    }
    ws.commit();
  }
  // The codes found, in the order shown.
  std::vector<std::string> codes(const std::string& typed, size_t limit = 50, size_t* total = nullptr) {
    const ItemMatches m = findItems(*ws.area(1)->table(), typed, limit);
    if (total) *total = m.total;
    std::vector<std::string> out;
    ws.select(1);
    for (uint32_t r : m.records) {
      ws.go(r);
      out.push_back(ws.field("M_SKU").str());
    }
    return out;
  }
};

TEST_F(ItemSearchTest, FindsByAnyPartOfTheNameOrTheStartOfACode) {
  const struct {
    const char* typed;
    std::vector<std::string> codes;
  } cases[] = {
      {"susu", {"10000003", "10000001"}},  // any case, by name; the deleted one left out
      {"BAYI", {"10000002"}},
      {"sah", {"20000004"}},                // inside a word
      {"20000", {"20000004"}},              // the start of a code
      {"89910", {"10000002", "10000001"}},  // the start of a barcode
      {"100000", {"10000003", "10000002", "30000006", "10000001"}},  // codes and a barcode
      {"KOPI", {}},
      {"0001", {}},                         // inside a code is no match
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codes(c.typed), c.codes) << c.typed;
}

TEST_F(ItemSearchTest, KeepsTheFirstByNameAndCountsTheRest) {
  size_t total = 0;
  EXPECT_EQ(codes("S", 2, &total), (std::vector<std::string>{"10000003", "30000006"}));
  EXPECT_EQ(total, 4u);
}

}  // namespace
}  // namespace pos::testing
