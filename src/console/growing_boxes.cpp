#include "console/growing_boxes.h"

#include <algorithm>
#include <climits>

#include "console/frame_styles.h"
#include "console/message_box.h"
#include "console/screen_args.h"
#include "platform/runtime/error.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {

// The two centre lines of a dimension of `size` cells from `first`: one
// line for an odd size, the middle two for an even one.
std::pair<int, int> centre(int first, int size) {
  if (size % 2 != 0) return {first + (size - 1) / 2, first + (size - 1) / 2};
  return {first + size / 2 - 1, first + size / 2};
}

void growAndDraw(Context& ctx, int top, int left, int bottom, int right, const std::string& edge) {
  Screen& s = *ctx.screen;
  const int height = bottom - top + 1, width = right - left + 1;
  auto [row1, row2] = centre(top, height);
  auto [col1, col2] = centre(left, width);
  // The steps run until the wider dimension reaches its edge.
  const int steps = height < 1 || width < 1 ? 0
                    : width > height        ? right - col2 + 1
                                            : bottom - row2 + 1;
  for (int k = 0; k < steps; ++k) {
    row1 = std::max(row1 - 1, top), col1 = std::max(col1 - 1, left);
    row2 = std::min(row2 + 1, bottom), col2 = std::min(col2 + 1, right);
    s.box(row1, col1, row2, col2, edge);
    presentNow(ctx);
  }
  s.box(top, left, bottom, right, edge);
}

}  // namespace

bool T_BOX(Context& ctx, int top, int left, int bottom, int right, int style,
           std::optional<std::string_view> fill) {
  if (style < 1 || style > 8) {
    return guarded(
        *ctx.errors,
        [&]() -> bool {
          throw RtError("T_BOX: frame style " + std::to_string(style) + " is not 1 to 8", "T_BOX",
                        "", false, true);
        },
        [] { return false; });
  }
  Screen& s = *ctx.screen;
  const std::string old = s.color();
  std::string edge(kTBoxStyles[size_t(style - 1)]);
  if (fill && !fill->empty()) edge += fill->front();
  if (ctx.settings.colorDisplay) s.setColor("Gr+/n");
  growAndDraw(ctx, top, left, bottom, right, edge);
  s.setColor(old);
  return true;
}

bool T_BTITLE(Context& ctx, int top, int left, int bottom, int right, std::string_view title) {
  Screen& s = *ctx.screen;
  const std::string old = s.color();
  T_BOX(ctx, top, left, bottom, right, 2, " ");
  if (ctx.settings.colorDisplay) s.setColor("Gr+/n");
  if (right > left) {
    s.say(top + 2, left, "\xCC");
    s.say(top + 2, left + 1, std::string(size_t(std::min(right - left - 1, 200)), '\xCD'));
    s.say(top + 2, right, "\xB9");
  }
  if (ctx.settings.colorDisplay) s.setColor("bg+/n");
  // ⌈(right - left - length) / 2⌉: an odd spare column goes to the left. A
  // title as wide as the inside or wider stands there too, over the frame.
  const long spare = long(right) - left - long(title.size());
  const long col = left + (spare >= 0 ? (spare + 1) / 2 : spare / 2);
  sayClipped(ctx, top + 1, int(std::clamp<long>(col, INT_MIN / 2, Screen::kCols)), title);
  s.setColor(old);
  return true;
}

void registerGrowingBoxRoutines(Registry& r) {
  r.add(
      "T_BOX",
      [](Context& c, const Args& a) -> Value {
        if (a.size() < 5) {
          return guarded(
              *c.errors,
              []() -> bool {
                throw RtError("T_BOX needs top, left, bottom, right and a frame style", "T_BOX", "",
                              false, true);
              },
              [] { return false; });
        }
        // Exactly five arguments fill with a space; a sixth that is not a text
        // does too.
        std::optional<std::string_view> fill = " ";
        if (a.size() >= 6 && a[5].isChar()) fill = a[5].str();
        const int style = a[4].isNumber() ? coordArg(a, 4) : 0;
        return T_BOX(c, coordArg(a, 0), coordArg(a, 1), coordArg(a, 2), coordArg(a, 3), style,
                     fill);
      },
      "T_BOX(top, left, bottom, right, style 1-8 [, fill]): box growing from its centre");
  r.add(
      "T_BTITLE",
      [](Context& c, const Args& a) -> Value {
        return T_BTITLE(c, coordArg(a, 0), coordArg(a, 1), coordArg(a, 2), coordArg(a, 3),
                        arg(a, 4).strOr(""));
      },
      "T_BTITLE(top, left, bottom, right, title): growing double box with a centred title");
}

}  // namespace pos
