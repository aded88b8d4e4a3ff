/*
 * KOTAK animates a red single-line frame spreading from the centre of the rectangle; each step is
 * cleared, framed and presented at once. It then hands over to KOTAK1 for the final frame and
 * paints an optional shadow by changing cell attributes in place, leaving the characters. KOTAK1
 * and KOTAK2 share clearedFrame and differ only in colour and in whether the caller's colour is
 * restored.
 */
#include "console/kotak.h"

#include <algorithm>
#include <optional>

#include "console/frame_styles.h"
#include "console/screen_args.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

// Any mode outside 1..3, including 0 and negatives, uses the first entry, so the index is always
// 0, 1 or 2.
std::string_view modeFrame(int mode) {
  return mode >= 1 && mode <= 3 ? kKotakModes[size_t(mode - 1)] : kKotakModes[0];
}

void clearedFrame(Context& ctx, int top, int left, int bottom, int right, std::string_view frame) {
  ctx.screen->clearRegion(top, left, bottom, right);
  ctx.screen->box(top, left, bottom, right, frame);
}

// One step of the growth: a cleared rectangle with the thin frame, shown.
void growthStep(Context& ctx, int top, int left, int bottom, int right) {
  // Each step clears its whole rectangle before framing, so it wipes out the smaller frames of the
  // steps before it.
  clearedFrame(ctx, top, left, bottom, right, kSingleLineFrame);
  presentNow(ctx);
}

// 0, 1, 7, 43, 259, ...: few enough that every phase on the screen has at
// most three steps.
int nextStep(int s) { return 6 * s + 1; }

}  // namespace

void KOTAK1(Context& ctx, int top, int left, int bottom, int right, int mode) {
  ctx.screen->setColor(ctx.settings.colorDisplay ? "Gr+/n" : "w/n");
  clearedFrame(ctx, top, left, bottom, right, modeFrame(mode));
}

void KOTAK2(Context& ctx, int top, int left, int bottom, int right, int mode) {
  const std::string old = ctx.screen->color();
  ctx.screen->setColor("GR+/1");
  clearedFrame(ctx, top, left, bottom, right, modeFrame(mode));
  ctx.screen->setColor(old);
}

void KOTAK(Context& ctx, int top, int left, int bottom, int right, int mode,
           std::optional<int> shadowAttr) {
  Screen& s = *ctx.screen;
  const std::string old = s.color();
  s.setColor("R/N");
  const int halfY = (bottom - top) / 2, midY = top + halfY;   // C++ division truncates, as the
  const int halfX = (right - left) / 2, midX = left + halfX;  // integer part does
  // Growth has two phases: frames ±i around the centre until the shorter half is reached, then
  // only the longer dimension widens. Example: top 5, left 10, bottom 15, right 50 gives halfY 5,
  // midY 10, halfX 20, midX 30. Phase one runs i = 0, 1, giving frames (10,30,10,30) and
  // (9,29,11,31). Phase two runs st = 0, 1, 7 (43 ≥ 15 stops): rows 5..15 with columns 25..35,
  // 24..36, 18..42. KOTAK1 then frames 5..15 by 10..50.
  if (halfX >= halfY) {
    for (int i = 0; i < halfY; i = nextStep(i))
      growthStep(ctx, midY - i, midX - i, midY + i, midX + i);
    for (int st = 0; st < halfX - halfY; st = nextStep(st))
      growthStep(ctx, top, midX - halfY - st, bottom, midX + halfY + st);
  } else {
    // A box taller than wide widens its rows in phase two instead, with the columns held at
    // left..right.
    for (int i = 0; i < halfX; i = nextStep(i))
      growthStep(ctx, midY - i, midX - i, midY + i, midX + i);
    for (int st = 0; st < halfY - halfX; st = nextStep(st))
      growthStep(ctx, midY - halfX - st, left, midY + halfX + st, right);
  }
  // The final frame covers every growth frame. KOTAK1 changes the colour, and the restore at the
  // end undoes that.
  KOTAK1(ctx, top, left, bottom, right, mode);
  if (shadowAttr) {
    // Only the low byte of the number is used; e.g. 0x170 gives attribute 0x70. Blink is cleared
    // per cell as well.
    const auto attr = uint8_t(*shadowAttr & 0xFF);
    auto shade = [&](int y, int x) {
      // The loop bounds only keep the counters near the screen when coordinates are wild; this
      // check drops every cell that is still off it.
      if (y < 0 || y >= Screen::kRows || x < 0 || x >= Screen::kCols) return;
      s.at(y, x).attr = attr;
      s.at(y, x).blink = 0;
    };
    for (int y = std::max(top + 1, -1); y <= std::min(bottom + 1, Screen::kRows); ++y)
      shade(y, left - 1);
    for (int x = std::max(left, -1); x <= std::min(right - 1, Screen::kCols); ++x)
      shade(bottom + 1, x);
    // Cells were changed in place: make the change visible to the display.
    s.setCursor(s.row(), s.col());
  }
  s.setColor(old);
}

void registerKotakRoutines(Registry& r) {
  r.add(
      "KOTAK",
      [](Context& c, const Args& a) -> Value {
        // The shadow is drawn only when a sixth argument is a number; a missing mode counts as 1.
        std::optional<int> shadow;
        if (arg(a, 5).isNumber()) shadow = coordArg(a, 5);
        KOTAK(c, coordArg(a, 0), coordArg(a, 1), coordArg(a, 2), coordArg(a, 3), coordArg(a, 4, 1),
              shadow);
        return 0;
      },
      "KOTAK(top, left, bottom, right, mode, shadow): exploding box with a shadow");
  r.add(
      "KOTAK1",
      [](Context& c, const Args& a) -> Value {
        KOTAK1(c, coordArg(a, 0), coordArg(a, 1), coordArg(a, 2), coordArg(a, 3),
               coordArg(a, 4, 1));
        return 0;
      },
      "KOTAK1(top, left, bottom, right, mode): cleared box, yellow on black, colour left set");
  r.add(
      "KOTAK2",
      [](Context& c, const Args& a) -> Value {
        KOTAK2(c, coordArg(a, 0), coordArg(a, 1), coordArg(a, 2), coordArg(a, 3),
               coordArg(a, 4, 1));
        return 0;
      },
      "KOTAK2(top, left, bottom, right, mode): cleared box, yellow on blue");
}

}  // namespace pos
