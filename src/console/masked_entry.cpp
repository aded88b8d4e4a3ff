// ACCEPTAT: masked entry; what is typed never reaches the screen.
#include <string>

#include "console/prompt_routines.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

constexpr size_t kMaxLength = 10;

std::string acceptInFrame(Context& ctx, int row, int col, std::string_view prompt) {
  Screen& s = *ctx.screen;
  std::string typed;
  // STRING and CHAR live in the current variable frame. STRING mirrors the text after each key
  // that changes or is ignored, and CHAR holds the last key code.
  ctx.vars.declarePrivate("STRING", typed);
  ctx.vars.declarePrivate("CHAR");
  s.say(row, col, prompt);
  int at = col + int(prompt.size());  // may lie past the right edge: output is clipped there
  for (;;) {
    s.setCursor(row, at);
    const int k = ctx.keys->wait();
    ctx.vars.assign("CHAR", k);
    // Enter and Esc both end the entry and keep the text typed so far; CHAR still records which of
    // them ended it.
    if (k == key::Enter || k == key::Esc) break;
    if (k >= 32 && k <= 126) {
      // A full entry ignores more printable keys: after ten characters an eleventh is dropped, and
      // neither the cursor nor the screen changes.
      if (typed.size() >= kMaxLength) continue;
      typed += char(k);
      s.say(row, at, "*");
      ++at;
    } else if (k == key::Backspace || k == 127 || k == key::Left) {
      // Deleting on an empty entry does nothing, so the cursor never moves back over the prompt.
      if (typed.empty()) continue;
      --at;
      s.say(row, at, " ");
      typed.pop_back();
    }
    ctx.vars.assign("STRING", typed);
  }
  s.setCursor(row, at);
  return typed;
}

}  // namespace

std::string ACCEPTAT(Context& ctx, int row, int col, std::string_view prompt) {
  // The guard lives for the whole entry, so STRING and CHAR belong to this call's frame and go
  // away when it returns.
  FrameGuard frame(ctx.vars, "ACCEPTAT");
  return acceptInFrame(ctx, row, col, prompt);
}

void registerMaskedEntryRoutine(Registry& r) {
  r.add(
      "ACCEPTAT",
      [](Context& c, const Args& a) -> Value {
        // Unlike ACCEPTAT, no guard is opened here, because a call by name already runs in a frame
        // of its own.
        return acceptInFrame(c, int(arg(a, 0).numOr(0)), int(arg(a, 1).numOr(0)),
                             arg(a, 2).strOr(""));
      },
      "ACCEPTAT(row, col, prompt): masked entry of up to 10 characters, shown as *");
}

}  // namespace pos
