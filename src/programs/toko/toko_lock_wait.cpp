#include "programs/toko/toko_lock_wait.h"

#include <vector>

#include "console/wait_notice.h"

namespace pos {

namespace {
// How often the lock is tried again; a key ends the pause at once.
constexpr double kRetrySeconds = 0.25;
}  // namespace

bool tokoWaitForLock(Context& ctx, const std::string& what, const std::function<bool()>& tryLock,
                     bool mayGiveUp) {
  if (tryLock()) return true;
  WaitNotice notice(*ctx.screen);
  std::vector<int> typed;
  const int64_t start = ctx.clock->nowUs();
  bool had = false;
  for (;;) {
    const long seconds = long((ctx.clock->nowUs() - start) / 1'000'000);
    notice(" Menunggu " + what + ", dipakai program lain: " + std::to_string(seconds) + " dtk" +
           (mayGiveUp ? "   Esc batal" : ""));
    // No hot key runs here: the price list would close the tables waited on.
    if (const auto k = ctx.keys->waitAnyKey(kRetrySeconds)) {
      if (*k == key::Esc && mayGiveUp) break;
      typed.push_back(*k);
    }
    if (tryLock()) {
      had = true;
      break;
    }
  }
  notice(std::string());
  for (auto k = typed.rbegin(); k != typed.rend(); ++k) ctx.keys->putBack(*k);
  return had;
}

}  // namespace pos
