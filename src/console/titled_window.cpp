#include "console/titled_window.h"

#include <algorithm>
#include <climits>
#include <string>

#include "console/frame_styles.h"
#include "console/growing_boxes.h"
#include "console/layers.h"
#include "console/message_box.h"
#include "console/screen_args.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

// Left end, middle bytes, right end: exactly the window's width.
std::string separator(const WindowStyle& w, int width) {
  if (width <= 0) return {};
  std::string line(size_t(std::min(width, 200)), w.middle);
  line.front() = w.left;
  if (line.size() > 1) line.back() = w.right;
  return line;
}

}  // namespace

void OW(Context& ctx, int top, int left, int bottom, int right, std::string_view title,
        WindowFrame frame, bool footer) {
  Screen& s = *ctx.screen;
  const bool colour = ctx.settings.colorDisplay;
  const WindowStyle& w = frame == WindowFrame::Single ? kWindowSingle : kWindowDouble;
  WOPEN(ctx, top, left, bottom, right);
  s.setColor(colour ? "gr+/n" : "w/n");
  s.box(top, left, bottom, right, w.frame);
  if (colour) s.setColor("bg+/n");
  // ⌊(right - left - length) / 2⌋, also where the title covers the frame.
  const long spare = long(right) - left - long(title.size());
  const long col = left + (spare >= 0 ? spare / 2 : (spare - 1) / 2);
  sayClipped(ctx, top + 1, int(std::clamp<long>(col, INT_MIN / 2, Screen::kCols)), title);
  if (colour) s.setColor("Gr+/n");
  const std::string line = separator(w, right - left + 1);
  s.say(top + 2, left, line);
  if (footer) s.say(bottom - 2, left, line);
}

void registerTitledWindowRoutines(Registry& r) {
  r.add(
      "OW",
      [](Context& c, const Args& a) -> Value {
        // Five arguments: double. A sixth of 1: single; any other value: double.
        const bool single = a.size() >= 6 && a[5].isNumber() && a[5].num() == 1;
        // Without a title the window is drawn with none.
        OW(c, coordArg(a, 0), coordArg(a, 1), coordArg(a, 2), coordArg(a, 3), arg(a, 4).strOr(""),
           single ? WindowFrame::Single : WindowFrame::Double, a.size() >= 7);
        return {};
      },
      "OW(top, left, bottom, right, title [, style [, footer]]): titled window on a new layer");
}

}  // namespace pos
