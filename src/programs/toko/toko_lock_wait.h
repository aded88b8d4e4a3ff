#pragma once
// A lock another program holds, waited for in the open: the bottom row says
// what the console waits for and for how long, and Esc gives up where giving
// up is allowed. Keys typed meanwhile are read after the wait, in order.
#include <functional>
#include <string>

#include "posconsole.h"

namespace pos {

// Tries `tryLock` until it holds (true) or, when `mayGiveUp`, Esc is
// pressed (false). `what` names the record: "barang 12345678".
bool tokoWaitForLock(Context& ctx, const std::string& what, const std::function<bool()>& tryLock,
                     bool mayGiveUp);

}  // namespace pos
