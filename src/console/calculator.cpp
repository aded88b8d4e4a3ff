/*
 * Draws the pop-up calculator on its own layer and drives it with CalculatorKeys until Esc. F_CALC
 * opens the layer and draws the frame, keypad and display. It then loops: it writes the display
 * text, places the cursor, waits for a key and plays the note or bell the outcome asks for. P_CALC
 * wraps it as the Alt+F1 hot key.
 */
#include "console/calculator.h"

#include <algorithm>

#include "console/calculator_keys.h"
#include "console/growing_boxes.h"
#include "console/layers.h"
#include "console/screen_args.h"
#include "console/sound_routines.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

// The keypad picture, rows 4 to 15 from column 2: 7 8 9 Esc; 4 5 6 * /;
// 1 2 3 - +; 0 . Enter(◄┘) C Backspace(←).
constexpr const char* kKeypad[12] = {
    "\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF \xDA\xC4\xC4\xC4\xBF",
    "\xB3 7 \xB3\xB3 8 \xB3\xB3 9 \xB3 \xB3"
    "Esc\xB3",
    "\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9 \xC0\xC4\xC4\xC4\xD9",
    "\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF \xDA\xC4\xC2\xC4\xBF",
    "\xB3 4 \xB3\xB3 5 \xB3\xB3 6 \xB3 \xB3*\xB3/\xB3",
    "\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9 \xC0\xC4\xC1\xC4\xD9",
    "\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF \xDA\xC4\xC2\xC4\xBF",
    "\xB3 1 \xB3\xB3 2 \xB3\xB3 3 \xB3 \xB3-\xB3+\xB3",
    "\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9 \xC0\xC4\xC1\xC4\xD9",
    "\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF\xDA\xC4\xC4\xC4\xBF \xDA\xC4\xC2\xC4\xBF",
    "\xB3 0 \xB3\xB3 . \xB3\xB3\x11\xD9 \xB3 \xB3"
    "C\xB3\x1B\xB3",
    "\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9\xC0\xC4\xC4\xC4\xD9 \xC0\xC4\xC1\xC4\xD9",
};

constexpr int kDisplayRow = 1, kDisplayCol = 2;

void drawCalculator(Context& ctx, const std::string& colour2, const std::string& colour3) {
  Screen& s = *ctx.screen;
  // The frame covers rows 0 to 16 and columns 0 to 24 in T_BOX style 4 with a space fill, and row
  // 3 holds a rule under the display.
  T_BOX(ctx, 0, 0, 16, 24, 4, " ");
  s.say(3, 1, std::string(22, '\xC4'));
  s.setColor(colour3);
  for (int i = 0; i < 12; ++i) s.say(4 + i, 2, kKeypad[i]);
  s.setColor(colour2);
  // Row 1 gets a zero placeholder that the first pass of the loop overwrites with the entry's own
  // display text; row 2 is blanked.
  s.say(kDisplayRow, kDisplayCol, "                 0.00");
  s.say(2, kDisplayCol, std::string(21, ' '));
}

}  // namespace

bool F_CALC(Context& ctx, int row, int col, const std::string&, const std::string& colour2,
            const std::string& colour3) {
  Screen& s = *ctx.screen;
  const std::string saved = s.color();
  // Only positive values change: a row of 7 becomes 0, while a row of -3 stays -3.
  row = std::min(row, 0), col = std::min(col, 0);
  WOPEN(ctx, row, col, row + 16, col + 24);
  ctx.routines->call(ctx, "WSETSHADOW", {Value("w")});
  drawCalculator(ctx, colour2, colour3);
  s.setCursorShape(1);
  CalculatorKeys calc;
  for (;;) {
    // The display is rewritten before every key, so the result of a press appears on the next
    // pass.
    s.say(kDisplayRow, kDisplayCol, calc.display());
    s.setCursor(kDisplayRow, calc.cursorCol());
    const CalculatorKeys::Outcome out = calc.press(ctx.keys->wait());
    if (out.close) break;
    // The digit's note is played before the bell.
    if (out.note) playTone(ctx, *out.note, 1);
    if (out.bell) BELL(ctx);
  }
  // The colour is restored before WCLOSE, and the cursor becomes a full block only after the layer
  // has closed.
  s.setColor(saved);
  WCLOSE(ctx);
  s.setCursorShape(3);
  return true;
}

void P_CALC(Context& ctx) {
  ctx.keys->unbind(key::AltF1);
  ctx.screen->setCursorShape(0);
  F_CALC(ctx, 7, 45, "W+/N", "N/W", "W/N");
  ctx.keys->bind(key::AltF1, "P_CALC");
}

void registerCalculatorRoutines(Registry& r) {
  r.add(
      "P_CALC",
      [](Context& c, const Args&) -> Value {
        P_CALC(c);
        return {};
      },
      "P_CALC(): the calculator, as the Alt+F1 hot key");
  r.add(
      "F_CALC",
      [](Context& c, const Args& a) -> Value {
        // colour1 is passed on although F_CALC ignores it, and F_CALC's result is always true.
        return F_CALC(c, coordArg(a, 0), coordArg(a, 1), arg(a, 2).strOr(""), arg(a, 3).strOr(""),
                      arg(a, 4).strOr(""));
      },
      "F_CALC(row, col, colour1, colour2, colour3): the calculator until Esc");
}

}  // namespace pos
