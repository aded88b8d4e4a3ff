#include "platform/os/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/runtime/interrupt.h"

namespace pos {

int64_t SteadyClock::nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A quit signal cuts the sleep short and ends the program (interrupt.h): the
// signal's pipe wakes the poll, so not even a signal that comes just before
// the sleep starts is missed.
void SteadyClock::sleepUs(int64_t us) {
  if (us <= 0) return;
  const int64_t end = nowUs() + us;
  for (;;) {
    actOnQuitSignal();
    const int64_t left = end - nowUs();
    if (left <= 0) return;
    timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
    const int fd = quitSignalFd();
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      ppoll(&p, 1, &ts, nullptr);
    } else {
      nanosleep(&ts, nullptr);  // no quit signals caught
    }
  }
}

Date Clock::localToday() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace pos
