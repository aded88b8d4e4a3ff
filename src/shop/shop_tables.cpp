#include "shop/shop_tables.h"

#include "shop/shop_layout.h"
#include "platform/table/fitting_indexes.h"
#include "platform/table/table_names.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

namespace {

// An index that fits a table but is another shop table's code index belongs
// to that table: tables such as Customer and Custdlvr share their key field.
bool claimedByAnother(const std::string& indexName, const ShopTable& self, const ShopLayout& layout) {
  const KeptIndex* kept = layout.index(indexName);
  return kept && !equalsNoCase(kept->table, self.file);
}

// The code index first (it controls), then every other index of the folder
// that belongs to the table, so that appends and writes keep them all right.
std::vector<std::string> indexesOf(Workspace& ws, const ShopTable& t, const ShopLayout& layout,
                                   const std::vector<FittingIndex>& folder) {
  std::vector<std::string> names{t.codeIndex};
  for (const FittingIndex& i : fittingIndexes(ws, folder)) {
    const std::string name = baseName(i.path);
    if (equalsNoCase(name, t.codeIndex) || claimedByAnother(name, t, layout)) continue;
    names.push_back(name);
  }
  return names;
}

}  // namespace

std::string openShopTables(Context& ctx, std::string& error, const ShopLayout& layout,
                           std::vector<std::string>* absent) {
  Workspace& ws = *ctx.tables;
  std::string areas;
  // The folder's index headers are read once for all the tables.
  const std::vector<FittingIndex> folder = indexFilesIn(ws, ".");
  int n = 0;
  for (const ShopTable& t : layout.tables) {
    if (t.alias.empty()) continue;
    ws.select(++n);
    if (absent && !ws.fs().resolve(t.file + ".dbf")) {
      absent->push_back(t.file + ".dbf");
      continue;
    }
    // The alias is the file's base name, which the lookups match in any case.
    if (!NET_USE(ctx, t.file, false, 5)) {
      error = "cannot open " + std::string(t.file) + " in area " + std::to_string(n);
      return areas;
    }
    std::string line = std::to_string(n) + " " + std::string(t.alias);
    for (const std::string& index : indexesOf(ws, t, layout, folder)) {
      ws.addIndex(index);
      line += " " + index;
    }
    areas += line + "\n";
  }
  ws.select(1);
  return areas;
}

}  // namespace pos
