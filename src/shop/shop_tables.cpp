#include "shop/shop_tables.h"

#include <posconsole/shop.h>

#include "shop/shop_layout.h"
#include "platform/table/fitting_indexes.h"
#include "platform/table/table_names.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

std::string openShopAreas(Context& ctx, std::string& error, const ShopLayout& layout,
                          std::vector<std::string>* absent);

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
  std::vector<std::string> names;
  if (!t.codeIndex.empty()) names.push_back(t.codeIndex);
  for (const FittingIndex& i : fittingIndexes(ws, folder)) {
    const std::string name = baseName(i.path);
    if (equalsNoCase(name, t.codeIndex) || claimedByAnother(name, t, layout)) continue;
    names.push_back(name);
  }
  return names;
}

}  // namespace

std::vector<std::string> shopTableNames() {
  std::vector<std::string> out;
  for (const ShopTable& t : shopLayout().tables)
    if (!t.alias.empty()) out.push_back(t.file);
  return out;
}

Status openShop(Context& ctx) {
  std::string why;
  Status s;
  try {
    openShopAreas(ctx, why, shopLayout(), nullptr);
    if (!why.empty()) s = Status::failure(ErrorKind::TableInUse, why);
  } catch (const RtError& e) {
    s = Status::of(e);
  }
  if (!s) ctx.tables->closeAll();
  return s;
}

std::vector<std::string> shopIndexesOf(Workspace& ws, std::string_view table, const std::string& dir,
                                       const ShopLayout& layout) {
  ShopTable own;
  own.file = std::string(table);
  const ShopTable* t = layout.table(table);
  const std::vector<FittingIndex> folder = indexFilesIn(ws, dir);
  std::vector<std::string> names = indexesOf(ws, t ? *t : own, layout, folder);
  // Found in the folder by base name: the folder is put in front again.
  if (dir != ".")
    for (std::string& n : names) n = dir + "/" + n;
  return names;
}

std::string openShopTables(Context& ctx, std::string& error, const ShopLayout& layout,
                           std::vector<std::string>* absent) {
  std::string areas;
  try {
    areas = openShopAreas(ctx, error, layout, absent);
  } catch (const RtError& e) {
    // Handed back as promised: the handler has had its say.
    error = e.subject.empty() || e.description.find(e.subject) != std::string::npos
                ? e.description
                : e.subject + ": " + e.description;
  }
  return areas;
}

std::string openShopAreas(Context& ctx, std::string& error, const ShopLayout& layout,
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
