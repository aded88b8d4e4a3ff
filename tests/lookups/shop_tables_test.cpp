// The tables as --shop opens them: every index of the folder that belongs to
// a table is kept by an append through it, and no other table's index is.
#include "shop/shop_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/table/ntx/ntx_index.h"
#include "platform/table/workspace.h"
#include "shop_fixture.h"
#include "tables/table_routines.h"

namespace pos::testing {
namespace {

// The areas string lists each open area as its number, alias and index files in order, one line
// each.
class ShopTables : public ShopFixture {};

TEST_F(ShopTables, EachTableHasItsOwnIndexesTheCodeIndexFirst) {
  // Each expected line ends in a newline, so a table with more indexes than listed fails to match.
  for (const char* line :
       {"1 Mastpos MASTPOS1 MASTPOS2 MASTPOS4\n", "2 Group GROUP\n",
        "3 indistk indistk indistk1 indistk2\n", "4 Area area\n", "7 Customer customer\n",
        "8 Custdlvr Custdlvr\n", "9 Cusgroup CUSGROUP\n", "12 glacc glacc\n"})
    EXPECT_NE(areas.find(line), std::string::npos) << line << "in\n" << areas;
}

// Appends a record through ADD_REC and sets the key fields of its three indexes. Each index file
// is then read back after the areas close.
TEST_F(ShopTables, AnAppendedRecordIsInEveryIndexOfItsTable) {
  ws.select(kMastposArea);
  const uint32_t before = ws.recCount();
  ASSERT_TRUE(ADD_REC(ctx, 5));
  const struct {
    const char* field;
    const char* value;
    const char* index;
  } cases[] = {{"M_SKU", "77000001", "MASTPOS1.ntx"},
               {"M_NAMA", "ZZ NEW ITEM", "MASTPOS2.ntx"},
               {"M_URT", "8990000000077", "MASTPOS4.ntx"}};
  for (const auto& c : cases) ws.setField(c.field, Value(std::string(c.value)));
  ws.commit();
  ws.closeAll();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto file = fs.open(c.index, OpenAccess::Read);
    ASSERT_TRUE(file);
    std::vector<NtxEntry> entries;
    EXPECT_EQ(checkNtxStructure(*file, &entries), std::vector<std::string>{});
    std::set<uint32_t> recnos;
    std::string newKey;
    for (const auto& e : entries) {
      recnos.insert(e.recno);
      // The new record's number is one past the old count.
      if (e.recno == before + 1) newKey = e.key;
    }
    // One entry per record, with record numbers all distinct, so the new record is added once and
    // nothing is lost.
    EXPECT_EQ(entries.size(), size_t(before) + 1);
    EXPECT_EQ(recnos.size(), size_t(before) + 1);
    // The stored key may be longer than the value set, so only its start is compared.
    EXPECT_EQ(newKey.substr(0, std::string(c.value).size()), c.value);
  }
}

}  // namespace
}  // namespace pos::testing
