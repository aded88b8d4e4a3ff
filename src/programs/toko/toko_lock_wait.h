#pragma once
// A lock another program holds, waited for in the open: the bottom row says
// what the console waits for and for how long, and Esc gives up where giving
// up is allowed. Keys typed meanwhile are read after the wait, in order.
#include <cstdint>
#include <functional>
#include <string>

#include "console/wait_notice.h"
#include "posconsole.h"

namespace pos {

// Tries `tryLock` until it holds (true) or, when `mayGiveUp`, Esc is
// pressed (false). `what` names the record: "barang 12345678".
bool tokoWaitForLock(Context& ctx, const std::string& what, const std::function<bool()>& tryLock,
                     bool mayGiveUp);

// The bottom row of a wait that a routine does on its own (the category
// job's): what it waits for and the seconds since the first show; clear()
// gives the row back.
class TokoWaitRow {
 public:
  explicit TokoWaitRow(Context& ctx) : ctx_(ctx), notice_(*ctx.screen) {}
  ~TokoWaitRow() { clear(); }
  void show(const std::string& what, bool mayGiveUp = false);
  void clear();

 private:
  Context& ctx_;
  WaitNotice notice_;
  int64_t startUs_ = -1;
};

}  // namespace pos
