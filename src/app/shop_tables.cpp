#include "app/shop_tables.h"

#include "batch/demo_masters.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

std::string openShopTables(Context& ctx, std::string& error) {
  Workspace& ws = *ctx.tables;
  std::string areas;
  int n = 0;
  for (const DemoTable& t : demoShopTables()) {
    ws.select(++n);
    // The alias is the file's base name, which the lookups match in any case.
    if (!NET_USE(ctx, t.file, false, 5)) {
      error = "cannot open " + std::string(t.file) + " in area " + std::to_string(n);
      return areas;
    }
    ws.addIndex(t.index);
    areas += std::to_string(n) + " " + std::string(t.alias) + " " + std::string(t.index) + "\n";
  }
  ws.select(1);
  return areas;
}

}  // namespace pos
