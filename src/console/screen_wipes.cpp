/*
 * Two full-screen wipes that clear columns step by step, pausing after each step. BKLYR opens
 * outwards from columns 39 and 40, and TTPLYR closes inwards from both edges. Each sets its colour
 * first and leaves it set.
 */
#include "console/screen_wipes.h"

#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"

namespace pos {

void BKLYR(Context& ctx) {
  Screen& s = *ctx.screen;
  s.setColor(ctx.settings.colorDisplay ? "n/3,n/w" : "n/w");
  for (int k = 1; k <= 40; ++k) {
    // Step k clears columns 40 - k to 39 + k: k = 1 clears 39..40, and k = 40 clears all of 0..79.
    s.clearRegion(0, 40 - k, 24, 39 + k);
    s.setCursor(0, 40 - k);
    pauseUs(ctx, kOpenStepUs);
  }
}

void TTPLYR(Context& ctx) {
  Screen& s = *ctx.screen;
  s.setColor("w/n");
  for (int k = 1; k <= 40; ++k) {
    // Step k clears column k - 1 on the left and column 80 - k on the right; at k = 40 these are
    // 39 and 40, which meet in the middle.
    s.clearRegion(0, 0, 24, k - 1);
    s.clearRegion(0, 80 - k, 24, 79);
    pauseUs(ctx, kCloseStepUs);
  }
}

void registerScreenWipeRoutines(Registry& r) {
  r.add(
      "BKLYR",
      [](Context& c, const Args&) -> Value {
        BKLYR(c);
        return {};
      },
      "BKLYR(): open the screen from the middle to black on cyan");
  r.add(
      "TTPLYR",
      [](Context& c, const Args&) -> Value {
        TTPLYR(c);
        return {};
      },
      "TTPLYR(): close the screen from both sides to black");
}

}  // namespace pos
