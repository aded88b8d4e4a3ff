// The demo shop, the opening of a shop (--shop, toko) and the folder's care
// (doctor, reindex, toko's table care) read the shop's layout from one place:
// a table added to it is written, opened and cared for by all three.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "shop/demo_shop.h"
#include "shop/folder_care.h"
#include "shop/shop_layout.h"
#include "shop/shop_tables.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

class ShopLayoutTest : public ToolkitFixture {
 protected:
  ShopLayoutTest() {
    layout = shopLayout();
    ShopTable kasir{"KASIR", "Kasir", "KASIR1", {{"K_KODE", 'C', 4, 0}, {"K_NAMA", 'C', 20, 0}}};
    layout.tables.insert(layout.tables.begin() + 3, kasir);
    layout.indexes.push_back({"KASIR1", "KASIR", "K_KODE"});
    layout.indexes.push_back({"KASIR2", "KASIR", "K_NAMA"});
    writeDemoShop(fs, dir, 50, 1, layout);
  }
  ShopLayout layout;
};

TEST_F(ShopLayoutTest, TheDemoShopWritesATableAddedToTheLayoutWithItsIndexes) {
  for (const char* file : {"KASIR.dbf", "KASIR1.ntx", "KASIR2.ntx"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / file)) << file;
}

TEST_F(ShopLayoutTest, OpeningTheShopPutsTheAddedTableInItsAreaUnderItsAlias) {
  std::string error;
  const std::string areas = openShopTables(ctx, error, layout);
  EXPECT_EQ(error, "");
  EXPECT_NE(areas.find("\n4 Kasir KASIR1 KASIR2\n"), std::string::npos) << areas;
  EXPECT_NE(areas.find("\n5 Area area\n"), std::string::npos) << areas;
}

TEST_F(ShopLayoutTest, TheCareKnowsTheAddedTablesIndexesAndMissesOneThatIsGone) {
  std::filesystem::remove(std::filesystem::path(dir) / "KASIR2.ntx");
  std::filesystem::remove(std::filesystem::path(dir) / "ntxkeys.txt");
  const FolderExamination exam = examineFolder(fs, dir, {}, layout);
  const auto kasir2 = std::find_if(exam.indexes.begin(), exam.indexes.end(),
                                   [](const FolderIndex& i) { return i.file == "KASIR2.ntx"; });
  ASSERT_NE(kasir2, exam.indexes.end());
  EXPECT_EQ(kasir2->table, "KASIR");
  EXPECT_EQ(kasir2->expression, "K_NAMA");
  EXPECT_TRUE(exam.hasFinding("KASIR2.ntx"));
  // The shop's own layout knows nothing of it: the same folder without it
  // keeps no KASIR2.
  EXPECT_FALSE(examineFolder(fs, dir).hasFinding("KASIR2.ntx"));
}

}  // namespace
}  // namespace pos::testing
