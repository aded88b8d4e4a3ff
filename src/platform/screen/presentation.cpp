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

}  // namespace pos
