// OK: the yes/no box.
#include <string>

#include "console/layers.h"
#include "console/prompt_routines.h"
#include "console/sound_routines.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/widgets/light_bar_menu.h"

namespace pos {

namespace {

constexpr char kSeparator[] = "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5";  // ╞════════╡

bool okInFrame(Context& ctx, std::string_view text, int r, int c) {
  Screen& s = *ctx.screen;
  const bool colour = ctx.settings.colorDisplay;
  int choice = 2;  // the bar starts on " Yes  "
  ctx.vars.declarePrivate("AA", choice);
  WOPEN(ctx, r, c, r + 5, c + 9);
  const std::string old = s.color();
  if (colour) s.setColor("Gr+/n");
  s.box(r, c, r + 5, c + 9, kStandardFrame);
  if (colour) s.setColor("bg+/n");
  s.say(r + 1, c + 1, text.substr(0, 8));
  if (colour) s.setColor("Gr+/n");
  s.say(r + 2, c, kSeparator);
  s.setColor(old);
  for (;;) {
    LightBarMenu menu(ctx);
    menu.prompt(r + 3, c + 2, " No   ");
    menu.prompt(r + 4, c + 2, " Yes  ");
    choice = menu.run(choice);
    ctx.vars.assign("AA", choice);
    if (choice != 0) break;
    // Esc: the prompts again, the bar on the first one.
  }
  s.setColor(old);
  WCLOSE(ctx);
  playTone(ctx, 5000, 1);
  if (choice == 1) playTone(ctx, 5000, 1);
  return choice == 2;
}

}  // namespace

bool OK(Context& ctx, std::string_view text, int row, int col) {
  FrameGuard frame(ctx.vars, "OK");
  return okInFrame(ctx, text, row, col);
}

void registerConfirmRoutine(Registry& r) {
  r.add(
      "OK",
      [](Context& c, const Args& a) -> Value {
        // With a text and a row but no column the box keeps its default column.
        const std::string text = a.empty() ? std::string("Correct?") : arg(a, 0).strOr("");
        const int row = a.size() >= 2 ? int(arg(a, 1).numOr(16)) : 16;
        const int col = a.size() >= 3 ? int(arg(a, 2).numOr(51)) : 51;
        return okInFrame(c, text, row, col);
      },
      "OK([text [, row, col]]): yes/no box, \"Correct?\" at 16,51 by default; true for Yes");
}

}  // namespace pos
