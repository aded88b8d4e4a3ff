#include "platform/os/shown_name.h"
#include "programs/dbftool/dbftool_tool.h"

#include <filesystem>

#include "platform/table/current_area_fields.h"
#include "platform/table/fitting_indexes.h"
#include "platform/table/table_names.h"

namespace pos::dbftool {

Tool::Tool(std::string command)
    : command_(std::move(command)), ws_(realFileSystem(), settings_, errors_, clock_) {
  settings_.defaultOpenMode = OpenMode::Shared;
}

void Tool::openTable(const std::string& table) {
  refuseFolder(table);
  ws_.use(stripExt(table, ".dbf"), OpenMode::Shared, true);
  if (ws_.netErr()) throw RtError("Table is held exclusively by another program: " + table);
}

std::string Tool::tablePath(const std::string& table) {
  refuseFolder(table);
  const std::string name = stripExt(table, ".dbf") + ".dbf";
  auto p = realFileSystem().resolve(name);
  if (!p) throw RtError(notFoundText(name));
  return *p;
}

std::string Tool::indexPath(const std::string& ntx) {
  refuseFolder(ntx);
  const std::string name = stripExt(ntx, ".ntx") + ".ntx";
  auto p = realFileSystem().resolve(name);
  if (!p) throw RtError(notFoundText(name));
  return *p;
}

std::unique_ptr<File> Tool::openFile(const std::string& path, OpenAccess access) {
  std::string why;
  auto f = realFileSystem().open(path, access, &why);
  if (!f) throw RtError("Cannot open " + path + ": " + why);
  return f;
}

// A folder given where a table or an index belongs: what to name instead.
void Tool::refuseFolder(const std::string& name) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(name, ec)) return;
  std::string example;
  for (const auto& e : fs::directory_iterator(name, ec)) {
    const std::string file = e.path().filename().string();
    if (!hasExt(file, ".dbf")) continue;
    if (example.empty() || lowerAscii(file) == "mastpos.dbf" ||
        (lowerAscii(example) != "mastpos.dbf" && file < example))
      example = file;
  }
  const std::string dir = name.ends_with("/") ? name : name + "/";
  if (example.empty())
    throw Usage(name + " is a folder and holds no tables (.dbf): give a table or an index by name");
  throw Usage(name + " is a folder: give a table or an index in it, e.g. dbftool " + command_ +
              " " + dir + stripExt(example, ".dbf"));
}

// A name without extension: the table, or else the index of that name.
bool Tool::isIndexName(const std::string& name) const {
  if (hasExt(name, ".ntx")) return true;
  if (hasExt(name, ".dbf")) return false;
  return !realFileSystem().resolve(name + ".dbf") && realFileSystem().resolve(name + ".ntx");
}

int Tool::firstByte(const std::string& table) {
  auto f = openFile(tablePath(table), OpenAccess::Read);
  unsigned char b = 0;
  if (f->readAt(0, &b, 1) != 1) throw RtError("Cannot read " + f->path() + ": the file is empty");
  return b;
}

// The key expression in an index's header.
Expression Tool::keyExpression(const NtxHeaderInfo& hdr, const std::string& path) {
  try {
    return Expression::parse(hdr.expression);
  } catch (const RtError& e) {
    throw RtError("Index " + path + ": " + e.description);
  }
}

// Said before an index is opened on the open table: one made for another
// table is no damage, and rebuilding it would be the wrong advice.
std::optional<std::string> Tool::otherTablesIndex(const std::string& ntx) {
  const std::string path = indexPath(ntx);
  const NtxHeaderInfo hdr = NtxIndex::open(openFile(path, OpenAccess::Read))->header();
  return keyDoesNotFit(ntx, keyExpression(hdr, path), hdr);
}

int Tool::saidOther(const std::string& what) {
  std::fprintf(stderr, "dbftool: %s\n", shownMessage(what).c_str());
  return 1;
}

// An index made for another table: its key cannot be worked out on the
// open table's records, or comes out at another length. Not damage.
std::optional<std::string> Tool::keyDoesNotFit(const std::string& ntx, const Expression& expr,
                                         const NtxHeaderInfo& hdr) {
  const std::string file = std::filesystem::path(stripExt(ntx, ".ntx")).filename().string() + ".ntx";
  const std::string& text = hdr.expression;
  CurrentAreaFields names(ws_);
  ws_.goTop();  // the first record, or the blank one of an empty table
  Value key;
  try {
    key = expr.eval(names);
  } catch (const RtError& e) {
    const bool bareName = !text.empty() && text.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
    if (bareName) return file + " is an index on " + text + ", a field " + ws_.alias() + " does not have";
    return file + " is an index on " + text + ", which " + ws_.alias() + "'s fields do not give (" +
           e.description + ")";
  }
  if (const size_t length = keyLengthOf(key, hdr.keySize); length != hdr.keySize)
    return file + " holds keys of " + std::to_string(hdr.keySize) + " bytes, but " + text +
           " gives " + std::to_string(length) + " on " + ws_.alias() +
           ": it is an index of another table";
  return std::nullopt;
}

}  // namespace pos::dbftool
