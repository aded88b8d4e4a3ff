// Quit signals at the interrupt point: the exit hooks run (pending writes,
// terminal) and the status is 128 + the signal; sleeps on the steady clock
// end within a few milliseconds of the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include "platform/os/clock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "support/forked_child.h"

namespace pos {
namespace {

using test::ForkedChild;

TEST(Interrupt, NothingPendingATickDoesNothing) {
  clearQuitSignal();
  for (int i = 0; i < 1000; ++i) workTick();
  workStarts();
  EXPECT_EQ(pendingQuitSignal(), 0);
}

TEST(Interrupt, APendingSignalEndsTheProgramAtTheNextTickThroughTheExitHooks) {
  int hookPipe[2];
  ASSERT_EQ(pipe(hookPipe), 0);
  ForkedChild child([&](const ForkedChild::Channel&) {
    addExitHook([&] { (void)!::write(hookPipe[1], "h", 1); });
    simulateQuitSignal(SIGTERM);
    workTick();
    return 0;  // not reached
  });
  EXPECT_EQ(child.wait(), 128 + SIGTERM);
  char b = 0;
  EXPECT_EQ(::read(hookPipe[0], &b, 1), 1);
  EXPECT_EQ(b, 'h');
  close(hookPipe[0]);
  close(hookPipe[1]);
}

TEST(Interrupt, ASignalCutsASteadyClockSleepShort) {
  ForkedChild child([](const ForkedChild::Channel&) {
    catchQuitSignals();
    if (fork() == 0) {  // a helper that signals the sleeper after 50 ms
      usleep(50000);
      ::kill(getppid(), SIGHUP);
      _exit(0);
    }
    SteadyClock clock;
    clock.sleepUs(10'000'000);
    return 0;  // not reached
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(child.wait(), 128 + SIGHUP);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  EXPECT_LT(ms, 1000) << "the 10 s sleep was not cut short";
}

TEST(Interrupt, ATightLoopOfTicksEndsWithinMillisecondsOfSigterm) {
  ForkedChild child([](const ForkedChild::Channel&) {
    catchQuitSignals();
    if (fork() == 0) {
      usleep(50000);
      ::kill(getppid(), SIGTERM);
      _exit(0);
    }
    for (;;) workTick();
    return 0;
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(child.wait(), 128 + SIGTERM);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  EXPECT_LT(ms, 1000);
}

TEST(Interrupt, WhileTheExitHooksRunNothingIsPendingSoTheyAreNotCutShort) {
  int hookPipe[2];
  ASSERT_EQ(pipe(hookPipe), 0);
  ForkedChild child([&](const ForkedChild::Channel&) {
    addExitHook([&] { (void)!::write(hookPipe[1], "2", 1); });
    addExitHook([&] {
      // A hook that sleeps and ticks, as a table write that waits would.
      workTick();
      SteadyClock().sleepUs(1000);
      (void)!::write(hookPipe[1], "1", 1);
    });
    simulateQuitSignal(SIGINT);
    workTick();
    return 0;
  });
  EXPECT_EQ(child.wait(), 128 + SIGINT);
  char b[2] = {};
  EXPECT_EQ(::read(hookPipe[0], b, 2), 2);
  EXPECT_EQ(std::string(b, 2), "12");
  close(hookPipe[0]);
  close(hookPipe[1]);
}

}  // namespace
}  // namespace pos
