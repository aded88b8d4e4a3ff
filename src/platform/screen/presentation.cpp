/*
 * Puts the screen on the terminal in two ways: presentNow and pauseUs for routines that hold a
 * context, and PacedDisplay, which forwards each frame to an inner display and, while registered
 * as the work observer, presents a changed screen once kFrameUs has passed since the last frame.
 */
#include "platform/screen/presentation.h"

#include "platform/os/clock.h"
#include "platform/screen/display.h"
#include "platform/screen/screen.h"

namespace pos {

void presentNow(Context& ctx) {
  if (ctx.display && ctx.screen) ctx.display->present(*ctx.screen);
}

void pauseUs(Context& ctx, int64_t us) {
  presentNow(ctx);
  if (ctx.clock && us > 0) ctx.clock->sleepUs(us);
}

PacedDisplay::PacedDisplay(Display& inner, const Screen& screen, Clock& clock)
    : inner_(inner), screen_(screen), clock_(clock), previous_(workObserver()) {
  // Dated one frame back, so the first tick after a change is already due.
  lastUs_ = clock_.nowUs() - kFrameUs;
  setWorkObserver(this);
}

PacedDisplay::~PacedDisplay() {
  if (workObserver() == this) setWorkObserver(previous_);
}

void PacedDisplay::present(const Screen& screen) {
  inner_.present(screen);
  if (&screen == &screen_) shownGeneration_ = screen.generation();
  lastUs_ = clock_.nowUs();
  ++frames_;
}

// Answers true only while a change waits for its frame to fall due.
bool PacedDisplay::onWork(bool starting) {
  if (screen_.generation() == shownGeneration_) return false;
  if (!starting && clock_.nowUs() - lastUs_ < kFrameUs) return true;  // not due yet
  present(screen_);
  return false;
}

}  // namespace pos
