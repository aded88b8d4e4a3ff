/*
 * Two help pop-ups built the same way. Each unbinds its own key, stores the caller's colour in
 * OLD, opens one or three window layers and draws boxed rows taken from help_texts. It then waits
 * once through helpKeyWait, restores the colour, closes exactly as many layers as it opened and
 * binds its key again. helpKeyWait turns line output off only for the length of a single key wait.
 */
#include "reports/help_screens.h"

#include "console/layers.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "reports/help_texts.h"

namespace pos {

namespace {

void write(Context& ctx, int col, const std::vector<HelpRow>& rows) {
  // Each row carries its own screen row, so the caller supplies only the column.
  for (const auto& r : rows) ctx.screen->say(r.row, col, r.text);
}

// OLD is assigned, not declared, as the suite's routines do: a caller's OLD
// in scope takes the colour.
std::string saveColor(Context& ctx) {
  const std::string old = ctx.screen->color();
  ctx.vars.assign("OLD", Value(old));
  return old;
}

}  // namespace

int helpKeyWait(Context& ctx) {
  // Output is turned off only around the wait and back on as soon as a key returns.
  ctx.settings.consoleOutput = false;
  const int k = ctx.keys->wait();
  ctx.settings.consoleOutput = true;
  return k;
}

void HELPPRIN(Context& ctx) {
  // Unbinding first means pressing F7 inside the help ends the wait instead of opening a second
  // copy.
  ctx.keys->unbind(key::F7);
  const std::string old = saveColor(ctx);
  ctx.screen->setColor("n/w");
  WOPEN(ctx, 1, 6, 20, 79);
  ctx.screen->box(1, 6, 20, 79, kStandardFrame);
  write(ctx, 7, printerHelpRows());
  // The returned key is ignored, because any key closes the screen.
  helpKeyWait(ctx);
  ctx.screen->setColor(old);
  WCLOSE(ctx);
  ctx.keys->bind(key::F7, "HELPPRIN");
}

void HELPSTK(Context& ctx) {
  ctx.keys->unbind(key::F10);
  const std::string old = saveColor(ctx);
  Screen& s = *ctx.screen;
  s.setColor("n/w");
  WOPEN(ctx, 1, 1, 13, 43);
  // The dates are worked out once from today and shared by boxes 1 and 2, so both boxes show the
  // same dates.
  const auto dates = stockHelpDates(ctx.clock->today(), ctx.settings.dateFormat);
  s.box(1, 1, 8, 43, kStandardFrame);
  write(ctx, 2, stockHelpBox1(dates));
  WOPEN(ctx, 1, 44, 19, 79);
  s.box(1, 44, 19, 79, kStandardFrame);
  write(ctx, 45, stockHelpBox2(dates));
  WOPEN(ctx, 9, 1, 19, 43);
  s.box(9, 1, 19, 43, kStandardFrame);
  write(ctx, 2, stockHelpBox3());
  helpKeyWait(ctx);
  s.setColor(old);
  // Three closes match the three WOPEN calls above. A missing one would leave a help layer on the
  // caller's screen.
  WCLOSE(ctx);
  WCLOSE(ctx);
  WCLOSE(ctx);
  ctx.keys->bind(key::F10, "HELPSTK");
}

void registerHelpScreenRoutines(Registry& r) {
  r.add(
      "HELPPRIN",
      [](Context& c, const Args&) -> Value {
        HELPPRIN(c);
        return {};
      },
      "HELPPRIN(): printer set-up help on F7, until a key");
  r.add(
      "HELPSTK",
      [](Context& c, const Args&) -> Value {
        HELPSTK(c);
        return {};
      },
      "HELPSTK(): stock procedure help on F10 with today's dates, until a key");
}

}  // namespace pos
