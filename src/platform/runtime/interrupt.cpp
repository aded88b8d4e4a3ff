#include "platform/runtime/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/error.h"

namespace pos {

namespace work_detail {
std::atomic<bool> gDue{false};
}  // namespace work_detail

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

WorkObserver* gObserver = nullptr;

volatile sig_atomic_t gQuit = 0;      // the signal waiting to be acted on
volatile sig_atomic_t gExiting = 0;   // exit hooks are running for a signal
volatile sig_atomic_t gExtraWake = -1;
void (*volatile gEmergency)() noexcept = nullptr;
int gPipe[2] = {-1, -1};
int gCaught = 0;
struct sigaction gOld[3];

void onQuit(int sig) {
  if (gQuit) {  // asked twice: the program is not getting round to it
    if (gEmergency) gEmergency();
    _exit(128 + sig);
  }
  const int saved = errno;
  gQuit = sig;
  work_detail::gDue.store(true, std::memory_order_relaxed);
  if (gPipe[1] >= 0) (void)!::write(gPipe[1], "", 1);
  if (gExtraWake >= 0) (void)!::write(gExtraWake, "", 1);
  errno = saved;
}

}  // namespace

namespace work_detail {

void slowTick(bool starting) {
  gDue.store(false, std::memory_order_relaxed);
  actOnQuitSignal();
  if (gObserver && gObserver->onWork(starting)) gDue.store(true, std::memory_order_relaxed);
}

}  // namespace work_detail

void workStarts() { work_detail::slowTick(true); }

void setWorkObserver(WorkObserver* observer) {
  gObserver = observer;
  work_detail::gDue.store(true, std::memory_order_relaxed);
}

WorkObserver* workObserver() { return gObserver; }

void catchQuitSignals() {
  if (gCaught++ > 0) return;
  gQuit = 0;
  gExiting = 0;
  if (gPipe[0] < 0 && pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) gPipe[0] = gPipe[1] = -1;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = onQuit;
    sigemptyset(&sa.sa_mask);
    sigaction(kQuitSignals[i], &sa, &gOld[i]);
  }
}

void releaseQuitSignals() {
  if (gCaught == 0 || --gCaught > 0) return;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &gOld[i], nullptr);
  for (int& fd : gPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// While the exit hooks run for a signal, nothing is pending any more: a hook
// that presents, sleeps or waits for a lock must not start the exit again.
int pendingQuitSignal() { return gExiting ? 0 : gQuit; }

void actOnQuitSignal() {
  if (int sig = pendingQuitSignal()) exitForSignal(sig);
}

void exitForSignal(int sig) {
  gExiting = 1;
  char buf[64];
  while (gPipe[0] >= 0 && ::read(gPipe[0], buf, sizeof buf) > 0) {
  }
  runExitHooks();
  std::fflush(nullptr);
  std::_Exit(128 + sig);
}

int quitSignalFd() { return gPipe[0]; }

void setQuitWakeFd(int fd) { gExtraWake = fd; }

void setQuitEmergency(void (*action)() noexcept) { gEmergency = action; }

void simulateQuitSignal(int sig) {
  gQuit = sig;
  work_detail::gDue.store(true, std::memory_order_relaxed);
}

void clearQuitSignal() {
  gQuit = 0;
  gExiting = 0;
  char buf[64];
  while (gPipe[0] >= 0 && ::read(gPipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace pos
