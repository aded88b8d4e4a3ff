#include "programs/toko/toko_lock_wait.h"

#include <vector>

namespace pos {

namespace {
// How often the lock is tried again; a key ends the pause at once.
constexpr double kRetrySeconds = 0.25;
}  // namespace

void TokoWaitRow::show(const std::string& what, bool mayGiveUp) {
  if (startUs_ < 0) startUs_ = ctx_.clock->nowUs();
  const long seconds = long((ctx_.clock->nowUs() - startUs_) / 1'000'000);
  notice_(" Menunggu " + what + ", dipakai program lain: " + std::to_string(seconds) + " dtk" +
          (mayGiveUp ? "   Esc batal" : ""));
}

void TokoWaitRow::clear() {
  notice_(std::string());
  startUs_ = -1;
}

bool tokoWaitForLock(Context& ctx, const std::string& what, const std::function<bool()>& tryLock,
                     bool mayGiveUp) {
  if (tryLock()) return true;
  TokoWaitRow row(ctx);
  std::vector<int> typed;
  bool had = false;
  for (;;) {
    row.show(what, mayGiveUp);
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
  row.clear();
  for (auto k = typed.rbegin(); k != typed.rend(); ++k) ctx.keys->putBack(*k);
  return had;
}

}  // namespace pos
