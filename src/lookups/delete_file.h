#pragma once
// DELETEFILE: removes one file by name through the file seam, never through
// a command shell, so a name holding ";", "$(...)" or blanks is only a name.
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// '\' counts as '/'; the exact name first, else the one file whose name
// matches it in another letter case. A missing file, a folder or a refusal
// is ignored.
void DELETEFILE(Context& ctx, std::string_view name);

void registerDeleteFile(Registry& r);

}  // namespace pos
