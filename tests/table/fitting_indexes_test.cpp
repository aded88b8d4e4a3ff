// Which index files of a folder are a table's: the key worked out on its own
// fields, at the length the file holds. Two tables with a field of the same
// name at other widths keep their indexes apart.
#include <gtest/gtest.h>

#include "platform/table/fitting_indexes.h"
#include "platform/table/workspace.h"
#include "dbf_fixture.h"
#include "table_test_support.h"

namespace pos {
namespace {

TEST(FittingIndexes, AnIndexOnAFieldOfTheSameNameAtAnotherWidthIsAnotherTables) {
  test::TableEnv env;
  Workspace& ws = *env.ws;
  using Row = std::vector<std::string>;
  test::writeDbf(env.at("SHORT.dbf"), {{"KODE", 'C', 4}, {"QTY", 'N', 5}},
                 {test::RowSpec(Row{"A1", "1"})});
  test::writeDbf(env.at("LONG.dbf"), {{"KODE", 'C', 6}, {"NAMA", 'C', 10}},
                 {test::RowSpec(Row{"B1", "X"})});
  ws.use(env.at("LONG"));
  ws.createIndex(env.at("LONGK"), "KODE");
  ws.createIndex(env.at("LONGN"), "NAMA");
  ws.use(env.at("SHORT"));
  ws.createIndex(env.at("SHORTK"), "KODE");
  ws.createIndex(env.at("SHORTQ"), "QTY");
  auto names = [&] {
    std::vector<std::string> out;
    for (const FittingIndex& i : fittingIndexes(ws, env.dir.path()))
      out.push_back(i.path.substr(i.path.rfind('/') + 1));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"SHORTK.ntx", "SHORTQ.ntx"}));
  ws.use(env.at("LONG"));
  EXPECT_EQ(names(), (std::vector<std::string>{"LONGK.ntx", "LONGN.ntx"}));
  // Each opens on its own table: what fits is what the engine opens.
  for (const FittingIndex& i : fittingIndexes(ws, env.dir.path())) ws.addIndex(i.path);
  EXPECT_TRUE(env.errors.seen.empty()) << env.errors.last();
}

}  // namespace
}  // namespace pos
