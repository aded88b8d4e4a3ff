#pragma once
// Tables another program has open, asked of the lock layout at once: the
// index rebuild's own open tries for seconds before it says so.
#include <string>
#include <vector>

namespace pos {

struct Context;

// The files ("BANK.dbf") of those of `tables` (base names) that another
// program holds open now, shared or exclusive; a table not there is left out.
// Our own opens count too: close them first.
std::vector<std::string> tokoTablesHeld(Context& ctx, const std::vector<std::string>& tables);

// The message box's text for them: one named, or of several the first few
// named and the rest counted.
std::string tablesHeldMessage(const std::vector<std::string>& files);

}  // namespace pos
