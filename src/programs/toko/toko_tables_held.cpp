#include "programs/toko/toko_tables_held.h"

#include "platform/table/lock_layout.h"
#include "posconsole.h"

namespace pos {

std::vector<std::string> tokoTablesHeld(Context& ctx, const std::vector<std::string>& tables) {
  std::vector<std::string> held;
  for (const std::string& t : tables) {
    const auto path = ctx.fs->resolve(t + ".dbf");
    if (!path) continue;
    // Every opener holds the open-mode byte, shared or exclusively: any lock
    // there keeps the exclusive open of a rebuild out.
    auto f = ctx.fs->open(*path, OpenAccess::Read);
    if (f && f->conflicts(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Exclusive))
      held.push_back(t + ".dbf");
  }
  return held;
}

std::string tablesHeldMessage(const std::vector<std::string>& files) {
  if (files.size() == 1) return files[0] + " sedang dipakai program lain, coba lagi nanti";
  // The message box's row holds 76 characters: the first names, then a count.
  constexpr size_t kRoom = 76;
  std::string text = "Dipakai program lain, coba lagi nanti: ";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string rest = " dan " + std::to_string(files.size() - i) + " lain";
    const std::string name = (i ? ", " : "") + files[i];
    const bool last = i + 1 == files.size();
    if (text.size() + name.size() + (last ? 0 : rest.size()) > kRoom) return text + rest;
    text += name;
  }
  return text;
}

}  // namespace pos
