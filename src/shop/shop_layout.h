#pragma once
// What a shop folder holds, said once: the suite's tables with the alias a
// calling program opens each under, the fields the programs rely on and its
// code index, and every index the shop keeps with its key. The demo shop,
// the opening of a shop's tables and the folder's care all read it.
#include <string>
#include <vector>

#include "platform/table/workspace.h"

namespace pos {

struct ShopTable {
  std::string file;       // base name as it lies in the folder
  std::string alias;      // as the lookups name it; "" when no program opens it in an area
  std::string codeIndex;  // base name of the index on its code
  std::vector<FieldInfo> fields;
};

struct KeptIndex {
  std::string file;   // base name: "MASTPOS1"
  std::string table;  // base name of its table
  std::string expression;
  bool unique = false;
};

struct ShopLayout {
  // In the order of the work areas 1, 2, ... for the tables with an alias.
  std::vector<ShopTable> tables;
  std::vector<KeptIndex> indexes;

  const ShopTable* table(std::string_view file) const;   // any letter case, ".dbf" or not
  const KeptIndex* index(std::string_view file) const;   // any letter case, ".ntx" or not
};

const ShopLayout& shopLayout();

// The shop console's settings, in the shop folder: no output replaces it.
inline constexpr const char* kShopSettingsFile = "toko.conf";

}  // namespace pos
