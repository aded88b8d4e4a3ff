#pragma once
// The interrupt point of long work, and the quit signals it acts on.
//
// Loops that can run long (the engine's scans and index builds, lock and open
// retries, the category job's passes, dbftool's commands) call workTick() once
// a step: while nothing is due it costs one relaxed load. What it acts on:
//
// - a pending SIGTERM, SIGHUP or SIGINT (caught once catchQuitSignals() ran):
//   the exit hooks run (pending table writes, locks released with the files,
//   the terminal given back) and the program exits with 128 + the signal;
// - a screen change not yet on the terminal: the work observer (the terminal
//   runtime's PacedDisplay, presentation.h) shows it, at most one frame every
//   30 ms, so what the program draws while it works reaches the terminal.
//
// workStarts() comes before work that can block or take long (opens with
// retries, index builds, the job's passes): a changed screen is shown at
// once, and a pending quit signal is acted on. Sleeps on the steady clock
// and blocking lock waits are interrupt points too: a quit signal ends them.
//
// Call both only where the program may end: between records, before or
// between writes of a whole unit, never halfway through one.
#include <atomic>

namespace pos {

class WorkObserver {
 public:
  virtual ~WorkObserver() = default;
  // The screen may have changed; `starting` when long work begins. Returns
  // true when it wants to be asked again at the next tick (a change that is
  // not due yet).
  virtual bool onWork(bool starting) = 0;
};

namespace work_detail {
extern std::atomic<bool> gDue;
void slowTick(bool starting);
}  // namespace work_detail

inline void workTick() {
  if (work_detail::gDue.load(std::memory_order_relaxed)) work_detail::slowTick(false);
}
void workStarts();
// The screen changed: the next tick asks the observer.
inline void noteScreenChange() { work_detail::gDue.store(true, std::memory_order_relaxed); }

// One observer at a time; null removes it.
void setWorkObserver(WorkObserver* observer);
WorkObserver* workObserver();

// --- quit signals

// Catches SIGTERM, SIGHUP and SIGINT: the handler only notes the signal and
// wakes sleepers; workTick, sleeps and key waits act on it. A second one
// before the first was acted on runs the emergency action (the terminal's
// restore) and exits at once. Counted: as many releases as catches.
void catchQuitSignals();
void releaseQuitSignals();
// The signal waiting to be acted on, or 0 (also while its exit hooks run).
int pendingQuitSignal();
// Exits when a quit signal is pending (and the program is not already on
// its way out).
void actOnQuitSignal();
// Runs the exit hooks and exits with 128 + sig.
[[noreturn]] void exitForSignal(int sig);
// Readable once a quit signal is pending (for poll), or -1 when not caught.
int quitSignalFd();
// Another descriptor the handler writes a byte to (the terminal's wake pipe);
// -1 removes it.
void setQuitWakeFd(int fd);
// Async-signal-safe action for the second signal (before its _exit).
void setQuitEmergency(void (*action)() noexcept);

// For tests: as if a quit signal had arrived, without a handler.
void simulateQuitSignal(int sig);
// For tests: forget a pending signal.
void clearQuitSignal();

}  // namespace pos
