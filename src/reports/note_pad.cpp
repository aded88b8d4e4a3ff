/*
 * A small note pad. In a framed window, lines are read one at a time into PSN at row 14 and each
 * is written into a list in rows 3 to 12. A counter keeps the next free row and switches to
 * scrolling once the list reaches its last row.
 */
#include "reports/note_pad.h"

#include "console/layers.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/widgets/form_input.h"

namespace pos {

namespace {
constexpr int kFirstRow = 3, kLastRow = 12, kWidth = 30;
}  // namespace

int CHAT(Context& ctx) {
  ctx.keys->unbind(key::AltF2);
  Screen& s = *ctx.screen;
  WOPEN(ctx, 2, 1, 15, 32);
  s.box(2, 1, 15, 32, kStandardFrame);
  // A 30-character separator line at row 13 divides the list from the input row.
  s.say(13, 2, std::string(kWidth, '\xC4'));
  s.setCursorShape(3);
  int next = kFirstRow;
  for (;;) {
    // PSN is reset to 30 blanks before every read. This fixes the field's width and clears the
    // previous line.
    ctx.vars.assign("PSN", Value(std::string(kWidth, ' ')));
    FormInput form(ctx);
    form.field("PSN", 14, 2);
    // The line on screen when Esc is pressed is not listed.
    if (form.read() == key::Esc) break;
    // After ten lines next is 13. The eleventh line scrolls rows 3 to 12 up by one and is written
    // at row 12, and next goes back to 13, so every later line scrolls as well.
    if (next > kLastRow) {
      next = kLastRow;
      s.scroll(kFirstRow, 2, kLastRow, 31, 1);
    }
    s.say(next, 2, ctx.vars.get("PSN").strOr(""));
    ++next;
  }
  WCLOSE(ctx);
  ctx.keys->bind(key::AltF2, "CHAT");
  return 0;
}

void registerNotePadRoutines(Registry& r) {
  r.add(
      "CHAT",
      [](Context& c, const Args&) -> Value {
        // PSN is declared here so that CHAT's assignments land on this call's PSN rather than on
        // one a caller has in scope.
        c.vars.declarePrivate("PSN");
        return Value(CHAT(c));
      },
      "CHAT(): note pad on Alt+F2: typed lines listed in a window until Esc; returns 0");
}

}  // namespace pos
