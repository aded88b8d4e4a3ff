/*
 * Waits for a byte-range lock, blocking in the file's own wait or retrying every 50 ms while
 * `notice` may give up.
 */
#include "platform/table/lock_wait.h"

#include "platform/runtime/interrupt.h"

namespace pos {

bool waitForLock(File& f, uint64_t offset, uint64_t length, LockKind kind, Clock& clock,
                 const LockWaitNotice& notice) {
  if (!notice) {
    f.lockWait(offset, length, kind);
    return true;
  }
  const int64_t start = clock.nowUs();
  for (;;) {
    if (f.tryLock(offset, length, kind)) return true;
    actOnQuitSignal();
    // Hears the seconds since the first try.
    if (!notice(f.path(), double(clock.nowUs() - start) / 1e6)) return false;
    clock.sleepUs(50'000);
  }
}

}  // namespace pos
