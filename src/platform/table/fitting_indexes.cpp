/*
 * Finds the index files of a folder that belong to the table open in the current area.
 * indexFilesIn reads each .ntx file's key expression and key size, sorted by path. fittingIndexes
 * moves the area to its first record and evaluates each expression on the area's fields. It keeps
 * only the indexes whose value gives a key of the stored length, and drops any that fail to parse
 * or evaluate.
 */
#include "platform/table/fitting_indexes.h"

#include <algorithm>
#include <filesystem>

#include "platform/os/file_system.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "platform/table/current_area_fields.h"

namespace pos {

namespace {

bool endsWithNtx(const std::string& name) {
  // The name must be longer than the extension, so a bare ".ntx" is skipped; the extension matches
  // in any letter case.
  return name.size() > 4 && equalsNoCase(std::string_view(name).substr(name.size() - 4), ".ntx");
}

}  // namespace

std::vector<FittingIndex> indexFilesIn(Workspace& ws, const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
  // With an error code, a missing or unreadable folder gives no entries instead of throwing.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (endsWithNtx(e.path().filename().string())) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  std::vector<FittingIndex> out;
  for (const auto& path : names) {
    try {
      auto file = ws.fs().open(path, OpenAccess::Read);
      if (!file) continue;
      auto idx = NtxIndex::open(std::move(file));
      if (idx) out.push_back({path, idx->header().expression, idx->header().keySize});
    } catch (const std::exception&) {
      // not readable as an index: no table's
    }
  }
  return out;
}

std::vector<FittingIndex> fittingIndexes(Workspace& ws,
                                         const std::vector<FittingIndex>& candidates) {
  std::vector<FittingIndex> out;
  CurrentAreaFields fields(ws);
  ws.goTop();  // the first record, or the blank one of an empty table
  for (const auto& c : candidates) {
    try {
      const Value v = Expression::parse(c.expression).eval(fields);
      // Numbers always take the stored size, so only texts, dates and logicals can fail here: a
      // C(10) field against a stored key size of 8 is dropped.
      if (keyLengthOf(v, c.keySize) == c.keySize) out.push_back(c);
    } catch (const std::exception&) {
      // another table's index
    }
  }
  return out;
}

std::vector<FittingIndex> fittingIndexes(Workspace& ws, const std::string& dir) {
  return fittingIndexes(ws, indexFilesIn(ws, dir));
}

}  // namespace pos
