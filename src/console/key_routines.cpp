// RKEY, LKEY and TURUN.
#include "console/prompt_routines.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {
void replaceKeys(Context& ctx, int arrow) {
  // Clearing first drops anything typed ahead, so the three keys put next are the only ones
  // pending, in this order.
  ctx.keys->clear();
  ctx.keys->put(key::Esc);
  ctx.keys->put(arrow);
  ctx.keys->put(key::Enter);
}
}  // namespace

void RKEY(Context& ctx) { replaceKeys(ctx, key::Right); }
void LKEY(Context& ctx) { replaceKeys(ctx, key::Left); }

void TURUN(Context& ctx) {
  // Shape 0 hides the cursor; shape 3 afterwards leaves it a full block.
  ctx.screen->setCursorShape(0);
  pauseUs(ctx, kTurunPauseUs);  // in place of a count to 100
  ctx.screen->setCursorShape(3);
}

// Declared here only; registerPromptRoutines is their one caller, and it registers the yes/no box
// and the masked entry before RKEY, LKEY and TURUN.
void registerConfirmRoutine(Registry& r);
void registerMaskedEntryRoutine(Registry& r);

void registerPromptRoutines(Registry& r) {
  registerConfirmRoutine(r);
  registerMaskedEntryRoutine(r);
  // Each of these wrappers ignores its arguments and returns the empty value.
  r.add(
      "RKEY",
      [](Context& c, const Args&) -> Value {
        RKEY(c);
        return {};
      },
      "RKEY(): replace pending keys by Esc, Right, Enter");
  r.add(
      "LKEY",
      [](Context& c, const Args&) -> Value {
        LKEY(c);
        return {};
      },
      "LKEY(): replace pending keys by Esc, Left, Enter");
  r.add(
      "TURUN",
      [](Context& c, const Args&) -> Value {
        TURUN(c);
        return {};
      },
      "TURUN(): hide the cursor a moment, then show it as a full block");
}

}  // namespace pos
