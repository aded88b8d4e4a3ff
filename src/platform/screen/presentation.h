#pragma once
// The presentation rule in one place. The screen reaches the terminal:
//
// - before every tone, pause and key wait (presentNow, pauseUs, the
//   keyboard's before-wait hook);
// - before work that can block or take long: opens with retries, lock
//   retries, index builds, the category job's passes (presentNow where a
//   routine has the context, workStarts() in the engine);
// - otherwise no later than 30 ms after a change while the program works:
//   the PacedDisplay below is the work observer (platform/runtime/interrupt.h),
//   and the loops of long work call workTick(), which presents a change once
//   30 ms have passed since the last frame.
//
// Every frame is one diffed write (AnsiWriter); an unchanged screen costs
// nothing. Animations pace themselves with pauseUs and tones, so each step
// they draw is seen.
#include <cstdint>

#include "platform/runtime/context.h"
#include "platform/runtime/interrupt.h"
#include "platform/screen/display.h"

namespace pos {

// Shows the screen now (nothing when the program runs headless).
void presentNow(Context& ctx);
// Shows the screen, then waits on the clock seam; keys typed meanwhile stay
// in the terminal for the next key read.
void pauseUs(Context& ctx, int64_t us);

// Wraps the display the program shows its screen on and keeps it current
// while the program works: as the work observer it presents a changed screen
// at workStarts() at once, and at a workTick() when the last frame is at
// least kFrameUs old. One at a time; it registers itself while it lives.
class PacedDisplay : public Display, public WorkObserver {
 public:
  static constexpr int64_t kFrameUs = 30000;

  PacedDisplay(Display& inner, const Screen& screen, Clock& clock);
  ~PacedDisplay() override;
  PacedDisplay(const PacedDisplay&) = delete;
  PacedDisplay& operator=(const PacedDisplay&) = delete;

  void present(const Screen& screen) override;
  void bell() override { inner_.bell(); }
  bool onWork(bool starting) override;

  uint64_t frames() const { return frames_; }  // presents that reached the inner display

 private:
  Display& inner_;
  const Screen& screen_;
  Clock& clock_;
  WorkObserver* previous_;
  uint64_t shownGeneration_ = ~uint64_t(0);
  int64_t lastUs_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace pos
