#pragma once
// Care of a shop folder as a whole: every table and index examined without
// changing anything, and every index (or those of some tables) rebuilt from
// the key expression in its own header.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

class FileSystem;
class Workspace;

// One fault found, with what the person who looks after the shop should do.
struct CareFinding {
  std::string file;    // the file's name within the folder
  std::string fault;   // what is wrong
  std::string remedy;  // what to do about it
};

// An index file and the table its key expression belongs to ("" when no
// table of the folder fits it).
struct FolderIndex {
  std::string file;   // "MASTPOS1.ntx"
  std::string table;  // "MASTPOS"
  std::string expression;
};

struct FolderExamination {
  std::vector<std::string> tables;  // file names, sorted
  std::vector<FolderIndex> indexes;
  std::vector<CareFinding> findings;
  bool sound() const { return findings.empty(); }
};

// Tables: header, record count against the file size, end byte, the
// file-signature mark. Indexes: structure, key order, every record exactly
// once, keys equal to what the expression gives. Files are opened read-only
// and left as they are. `show` turns stored key text into printable text.
FolderExamination examineFolder(FileSystem& fs, const std::string& dir,
                                const std::function<std::string(std::string_view)>& show = {});

// The indexes of `tables` (all tables of the folder when empty), from an
// examination of the same folder. Unknown table names are an RtError.
std::vector<FolderIndex> indexesToRebuild(const FolderExamination& exam,
                                          const std::vector<std::string>& tables);

// Rebuilds one index on its table, opened shared in the workspace's current
// area (the build holds the index lock, so other programs may keep the table
// open). A table held exclusively elsewhere is an RtError saying so; the area
// is left empty.
void rebuildFolderIndex(Workspace& ws, const std::string& dir, const FolderIndex& index);

}  // namespace pos
