// What the console needs of the shop folder: the item master to start at
// all, and for some entries a table more, told when the entry is chosen.
#include <map>
#include <string>
#include <vector>

#include "posconsole.h"
#include "programs/toko/toko_console.h"

namespace pos {

std::string tokoShopMissing() {
  if (realFileSystem().resolve("MASTPOS.dbf")) return {};
  return "MASTPOS.dbf, the item master, is not there";
}

bool tokoTablesThere(Context& ctx, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    if (ctx.fs->resolve(f + ".dbf")) continue;
    callRoutine(ctx, "MESS", {Value(f + ".dbf tidak ada di folder toko")});
    return false;
  }
  return true;
}

std::vector<std::string> tokoTablesOf(const std::string& routine) {
  static const std::map<std::string, std::vector<std::string>> needs = {
      {"DAFHRG", {"MASTPOS", "indistk"}},
      {"AFTERDAK", {"MASTPOS", "indistk"}},
  };
  const auto it = needs.find(routine);
  return it == needs.end() ? std::vector<std::string>{} : it->second;
}

bool tokoPrintFailed(Context& ctx, const RtError& e) {
  if (e.operation.find("printer") == std::string::npos && e.description.find("printer") == std::string::npos)
    return false;
  ctx.printer->close();
  std::string text = "Cetak gagal: " + e.description;
  if (text.size() > 76) text = text.substr(0, 73) + "...";
  callRoutine(ctx, "MESS", {Value(text)});
  return true;
}

}  // namespace pos
