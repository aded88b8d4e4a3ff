/*
 * Reads and writes the folder's noted-key file: one line per index, made of base name, table, a
 * 0/1 unique flag and the key expression as the rest of the line, with lines that begin with '#'
 * ignored. readNotedKeys parses that file, notedKey looks an entry up in what it returned, and
 * noteKeys merges new keys into the parsed list and rewrites the whole file. noteOpenIndexes
 * gathers the indexes open in the workspace by folder and calls noteKeys once for each folder.
 */
#include "shop/index_keys.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/table/area_index.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"

namespace pos {

namespace {

// Strips ".ntx" in any case only when something is left, so "MASTPOS1.NTX" gives "MASTPOS1" while
// ".ntx" alone stays as it is.
std::string_view withoutExt(std::string_view name) {
  if (name.size() > 4 && equalsNoCase(name.substr(name.size() - 4), ".ntx")) name.remove_suffix(4);
  return name;
}

}  // namespace

std::vector<KeptIndex> readNotedKeys(FileSystem& fs, const std::string& dir) {
  std::vector<KeptIndex> out;
  auto f = fs.open(dir + "/" + kIndexKeysFile, OpenAccess::Read);
  if (!f) return out;
  // At most the first 1 MiB is read, and the text is cut to the bytes actually returned.
  std::string text(size_t(std::min<uint64_t>(f->size(), 1 << 20)), '\0');
  text.resize(f->readAt(0, text.data(), text.size()));
  std::istringstream lines(text);
  // INDEX TABLE UNIQUE EXPRESSION: the expression is the rest of the line.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    KeptIndex k;
    std::string unique;
    // A line that lacks any of the first three words is skipped.
    if (!(words >> k.file >> k.table >> unique)) continue;
    std::getline(words >> std::ws, k.expression);
    // "indistk1 indistk 0 STR(I_PCSTK,8)+I_SKU" keeps the whole expression; a flag other than
    // exactly "0" or "1" drops the line.
    if (k.expression.empty() || (unique != "0" && unique != "1")) continue;
    k.unique = unique == "1";
    out.push_back(std::move(k));
  }
  return out;
}

std::optional<KeptIndex> notedKey(const std::vector<KeptIndex>& noted, std::string_view index) {
  const std::string base = baseName(index);  // the view below must not outlive it
  const std::string_view name = withoutExt(base);
  // When two entries match, the first one in the file wins.
  for (const KeptIndex& k : noted)
    if (equalsNoCase(k.file, name)) return k;
  return std::nullopt;
}

bool noteKeys(FileSystem& fs, const std::string& dir, std::span<const KeptIndex> keys) {
  std::vector<KeptIndex> all = readNotedKeys(fs, dir);
  bool changed = false;
  for (const KeptIndex& k : keys) {
    // Empty parts, or a newline in the expression, would break the one-line format, so such keys
    // are left out.
    KeptIndex n{std::string(withoutExt(k.file)), k.table, k.expression, k.unique};
    if (n.file.empty() || n.table.empty() || n.expression.empty() ||
        n.expression.find('\n') != std::string::npos)
      continue;
    auto same = std::find_if(all.begin(), all.end(), [&](const KeptIndex& o) { return equalsNoCase(o.file, n.file); });
    if (same == all.end()) {
      all.push_back(n);
      changed = true;
    } else if (same->table != n.table || same->expression != n.expression || same->unique != n.unique) {
      *same = n;
      changed = true;
    }
  }
  // When nothing changed and the file exists, no write is done; a missing file is written even if
  // it holds only its heading.
  if (!changed && fs.exists(dir + "/" + kIndexKeysFile)) return true;
  std::string text =
      "# The key of each index of this shop, noted by its tools: INDEX TABLE UNIQUE EXPRESSION\n";
  for (const KeptIndex& k : all)
    text += k.file + " " + k.table + " " + (k.unique ? "1" : "0") + " " + k.expression + "\n";
  const std::string path = dir + "/" + kIndexKeysFile;
  // The process id keeps two processes from writing the same temporary file, and any one left
  // behind is removed first.
  const std::string fresh = path + "." + std::to_string(::getpid()) + ".new";
  fs.remove(fresh);
  auto f = fs.openOrCreate(fresh);
  if (!f) return false;
  try {
    f->truncate(0);
    f->writeAt(0, text.data(), text.size());
    // Synced before the rename so that the file put in place already holds its full text.
    f->sync();
  } catch (const std::exception&) {
    f.reset();
    fs.remove(fresh);
    return false;
  }
  f.reset();
  if (fs.rename(fresh, path)) return true;
  fs.remove(fresh);
  return false;
}

void noteOpenIndexes(Workspace& ws) {
  std::map<std::string, std::vector<KeptIndex>> byFolder;
  for (int n = 1; n <= Workspace::kMaxAreas; ++n) {
    WorkArea* a = ws.area(n);
    if (!a || !a->table()) continue;
    for (size_t i = 0; i < a->indexCount(); ++i) {
      AreaIndex& ix = a->index(i);
      const std::filesystem::path path(ix.path());
      // An index path without a folder is noted under ".".
      const std::string dir = path.has_parent_path() ? path.parent_path().string() : ".";
      byFolder[dir].push_back({path.stem().string(), a->alias(), ix.ntx().header().expression,
                               ix.ntx().header().unique});
    }
  }
  // The result of noteKeys is ignored, so a folder that cannot be written does not stop the
  // others.
  for (const auto& [dir, keys] : byFolder) noteKeys(ws.fs(), dir, keys);
}

}  // namespace pos
