/*
 * Resolves a file name through the file-system seam and removes the file it names. A name that
 * resolves to nothing is skipped.
 */
#include "lookups/delete_file.h"

#include "platform/os/file_system.h"
#include "platform/runtime/routines.h"

namespace pos {

void DELETEFILE(Context& ctx, std::string_view name) {
  // The result of remove is not checked, so a refusal passes unreported.
  if (auto path = ctx.fs->resolve(name)) ctx.fs->remove(*path);  // unlink leaves folders alone
}

void registerDeleteFile(Registry& r) {
  r.add(
      "DELETEFILE",
      [](Context& c, const Args& a) -> Value {
        DELETEFILE(c, arg(a, 0).strOr(""));
        return {};
      },
      "DELETEFILE(name): delete one file, ignoring failures");
}

}  // namespace pos
