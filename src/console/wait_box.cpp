/*
 * Puts up and takes down the two boxes that frame a long piece of work. WAITING opens a window
 * layer with a framed box and the default or caller's text, then returns and leaves it standing.
 * FINISH closes the layer WAITING left, then opens a slightly different box, sounds the bell,
 * waits for a key and closes that too. Both return an empty text, and each takes an optional text
 * argument when registered.
 */
#include "console/wait_box.h"

#include "console/layers.h"
#include "console/message_box.h"
#include "console/sound_routines.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {
// No text, an empty text and a text of only blanks all get the default wording.
bool blank(const std::optional<std::string>& t) {
  return !t || t->find_first_not_of(' ') == std::string::npos;
}

std::optional<std::string> optionalText(const Args& a) {
  // A first argument that is not character data counts as no text.
  if (a.empty() || !a[0].isChar()) return std::nullopt;
  return a[0].str();
}
}  // namespace

std::string WAITING(Context& ctx, const std::optional<std::string>& text) {
  ctx.vars.declarePublic("WINWAIT");
  WOPEN(ctx, 6, 52, 8, 72);
  ctx.screen->box(6, 52, 8, 72, kStandardFrame);
  ctx.screen->setCursorShape(0);
  // A given text is centred in 20 columns by halving the spare width: a 10-character text starts
  // at 53 + 5 = 58.
  if (blank(text))
    ctx.screen->say(7, 54, "Please Wait");
  else
    sayClipped(ctx, 7, 53 + floorDiv(20 - int(text->size()), 2), *text);
  return {};
}

std::string FINISH(Context& ctx, const std::optional<std::string>& text) {
  Screen& s = *ctx.screen;
  // The colour is taken before WCLOSE so it can be set back after the end box has closed.
  const std::string oldColor = s.color();
  WCLOSE(ctx);
  ctx.vars.release("WINWAIT");
  WOPEN(ctx, 6, 50, 8, 70);
  s.box(6, 50, 8, 70, kStandardFrame);
  s.setCursorShape(0);
  if (blank(text))
    s.say(7, 54, "End of Process");
  else
    sayClipped(ctx, 7, 51 + floorDiv(20 - int(text->size()), 2), *text);
  BELL(ctx);
  ctx.keys->wait();
  s.setCursorShape(3);
  WCLOSE(ctx);
  s.setColor(oldColor);
  return {};
}

void registerWaitBoxRoutines(Registry& r) {
  r.add("WAITING", [](Context& c, const Args& a) -> Value { return WAITING(c, optionalText(a)); },
        "WAITING([text]): open the \"Please Wait\" box");
  r.add("FINISH", [](Context& c, const Args& a) -> Value { return FINISH(c, optionalText(a)); },
        "FINISH([text]): replace the wait box by the \"End of Process\" box and wait for a key");
}

}  // namespace pos
