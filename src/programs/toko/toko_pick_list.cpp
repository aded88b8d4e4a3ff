/*
 * Shows a long list one page at a time in a panel and returns the chosen index. Each pass of the
 * loop redraws the frame, heading, rule, the visible page with the bar on the current entry, and
 * the footer, then waits for one key. A moving key changes the current index and the page follows
 * it. The panel is closed with WCLOSE after both Enter and Esc.
 */
#include "programs/toko/toko_pick_list.h"

#include <algorithm>

#include "programs/toko/toko_console.h"

namespace pos {

namespace {
constexpr int kTop = 3, kLeft = 1, kBottom = 21, kRight = 78;
// Rows 6 to 19 hold the lines, 14 to a page, and row 20 holds the footer.
constexpr int kFirstRow = kTop + 3, kRows = kBottom - 1 - kFirstRow;  // one row left for the footer
constexpr int kWidth = kRight - kLeft - 3;
}  // namespace

long tokoPick(Context& ctx, const TokoPickList& list, size_t start) {
  if (list.count == 0) return -1;
  Screen& scr = *ctx.screen;
  openTokoPanel(ctx, kTop, kBottom);
  const uint8_t bar = lightBarAttr(scr.standardAttr(), scr.enhancedAttr());
  // The start is clamped to the last entry, and the page begins at a multiple of 14, so a start of
  // 20 gives a top of 14.
  size_t at = std::min(start, list.count - 1), top = at - at % size_t(kRows);
  long chosen = -1;
  for (;;) {
    drawTokoPanel(scr, kTop, kLeft, kBottom, kRight, kLeft + 3, list.title);
    scr.say(kTop + 1, kLeft + 2, list.heading.substr(0, kWidth));
    scr.say(kTop + 2, kLeft + 2, std::string(size_t(kWidth), '\xC4'));
    for (int r = 0; r < kRows && top + size_t(r) < list.count; ++r) {
      std::string text = list.line(top + size_t(r));
      text.resize(size_t(kWidth), ' ');
      if (top + size_t(r) == at)
        scr.say(kFirstRow + r, kLeft + 2, text, bar);
      else
        scr.say(kFirstRow + r, kLeft + 2, text);
    }
    scr.say(kBottom - 1, kLeft + 2, list.footer.substr(0, kWidth));
    scr.setCursor(kFirstRow + int(at - top), kLeft + 2);
    const int k = ctx.keys->wait();
    const size_t last = list.count - 1, page = size_t(kRows);
    if (k == key::Esc) break;
    if (k == key::Enter) {
      chosen = long(at);
      break;
    }
    if (k == key::Up && at > 0) --at;
    if (k == key::Down && at < last) ++at;
    // PgUp stops at 0, so the unsigned index never wraps.
    if (k == key::PgUp) at = at > page ? at - page : 0;
    if (k == key::PgDn) at = std::min(last, at + page);
    if (k == key::Home || k == key::CtrlPgUp) at = 0;
    if (k == key::End || k == key::CtrlPgDn) at = last;
    top = at - at % page;
  }
  callRoutine(ctx, "WCLOSE", {});
  return chosen;
}

}  // namespace pos
