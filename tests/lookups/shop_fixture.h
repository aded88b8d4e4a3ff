#pragma once
// The toolkit context over the demo shop, its tables open as a calling
// program opens them (area 1 Mastpos, 2 Group, 3 indistk, 4 Area, ...).
#include <filesystem>
#include <string>

#include "shop/shop_tables.h"
#include "shop/demo_shop.h"
#include "batch/raw_dbf.h"
#include "support/toolkit_fixture.h"

namespace pos {
inline void PrintTo(const Value& v, std::ostream* os) { *os << toLiteral(v); }
}  // namespace pos

namespace pos::testing {

inline constexpr int kMastposArea = 1;
inline constexpr int kIndistkArea = 3;
inline constexpr int kAreaArea = 4;

// Every file and folder name with its letters' cases swapped: "Area.dbf"
// becomes "aREA.DBF".
inline void swapNameCases(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    for (char& c : name)
      c = std::islower((unsigned char)c) ? char(std::toupper((unsigned char)c))
                                         : char(std::tolower((unsigned char)c));
    std::filesystem::rename(e.path(), dir / name);
  }
}

class ShopFixture : public ToolkitFixture {
 protected:
  explicit ShopFixture(bool swapCases = false) {
    writeDemoShop(fs, dir, -1, 1);
    if (swapCases) swapNameCases(dir);
    std::string error;
    areas = openShopTables(ctx, error);
    EXPECT_EQ(error, "");
  }
  RawTable raw(const std::string& file) { return readRawTable(*fs.resolve(file + ".dbf")); }

  std::string areas;
};

}  // namespace pos::testing
