#pragma once
// Which index files of a folder belong to a table: those whose key
// expression can be worked out on the table's own fields, giving keys of
// the length the file holds. The suite keeps no record of an index's
// table, so this is the one rule for telling it; an index on a field that
// another table has by the same name at another width is that table's.
#include <cstdint>
#include <string>
#include <vector>

namespace pos {

class Workspace;

struct FittingIndex {
  std::string path;        // as found in the folder: dir/NAME.ntx
  std::string expression;  // its key expression, as stored
  uint16_t keySize = 0;    // bytes a key, as stored
};

// Every readable index file of `dir`, sorted by name, with its expression.
std::vector<FittingIndex> indexFilesIn(Workspace& ws, const std::string& dir);

// Those of `candidates` whose key expression evaluates on the table open in
// the workspace's current area, using its fields only, to keys of their
// length. Moves that area to its first record.
std::vector<FittingIndex> fittingIndexes(Workspace& ws,
                                         const std::vector<FittingIndex>& candidates);
// The index files of `dir` that fit.
std::vector<FittingIndex> fittingIndexes(Workspace& ws, const std::string& dir);

}  // namespace pos
