#pragma once
// Care of a shop folder as a whole: every table and index examined, the
// indexes the shop keeps among them (its layout and the noted keys), and
// every index (or those of some tables) rebuilt from what is known of its
// key: its own header, else the noted keys, else the layout, else a key the
// person who looks after the shop gives.
#include <cstdint>
#include <map>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/lock_wait.h"
#include "shop/shop_layout.h"

namespace pos {

class FileSystem;
class Workspace;

// One fault found, with what the person who looks after the shop should do.
struct CareFinding {
  std::string file;    // the file's name within the folder
  std::string fault;   // what is wrong
  std::string remedy;  // what to do about it
};

// An index of the folder, or one the shop keeps that is missing, and the
// table its key belongs to ("" when that is not known).
struct FolderIndex {
  std::string file;   // "MASTPOS1.ntx"
  std::string table;  // "MASTPOS"
  std::string expression;
  bool unique = false;
  bool sound = false;  // examined and found without fault
};

struct FolderExamination {
  std::string dir;
  std::vector<std::string> tables;  // file names, sorted
  std::vector<std::string> unreadableTables;  // base names of tables that cannot be read
  std::vector<FolderIndex> indexes;
  std::vector<CareFinding> findings;
  bool sound() const { return findings.empty(); }
  // A finding about this file (any letter case).
  bool hasFinding(const std::string& file) const;
};

// Keys given by name ("KODEX" -> "KODE"), for indexes nothing else knows.
using GivenKeys = std::map<std::string, std::string>;

// Tables: header, record count against the file size, end byte, the
// file-signature mark. Indexes: structure, key order, every record exactly
// once, keys equal to what the expression gives. The shop's indexes: every
// one it keeps is there, is an ordinary file and holds the key of its own
// table. Tables and indexes are opened read-only and left as they are; the
// keys of the sound indexes are noted (index_keys.h). `show` turns stored key
// text into printable text. A folder with neither table nor index is an RtError.
FolderExamination examineFolder(FileSystem& fs, const std::string& dir,
                                const std::function<std::string(std::string_view)>& show = {},
                                const ShopLayout& layout = shopLayout(), const GivenKeys& given = {});

// The indexes of `tables` (all tables of the folder when empty), from an
// examination of the same folder. Unknown table names are an RtError.
std::vector<FolderIndex> indexesToRebuild(const FolderExamination& exam,
                                          const std::vector<std::string>& tables);

// Rebuilds one index on its table, opened shared in the workspace's current
// area (the build holds the index lock, so other programs may keep the table
// open). A table held exclusively elsewhere is an RtError saying so; the area
// is left empty.
// The table's append lock is held from the record count to the new index
// in place, so that no record appended meanwhile misses its entry; waits for
// it and for the index lock go through `notice` (none: as long as it takes).
// An index whose table or key is not known is an RtError naming it.
void rebuildFolderIndex(Workspace& ws, const std::string& dir, const FolderIndex& index,
                        const LockWaitNotice& notice = {});

}  // namespace pos
