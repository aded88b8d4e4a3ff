/*
 * Keeps a stack of whole-screen images in program variables. NO_LYR holds the depth, and WO1 to
 * WO9 hold the image saved at each depth. WOPEN saves before it clears, and WCLOSE restores the
 * current depth's slot before counting down, so opens and closes must pair up in order. WCLOSE1
 * reads LYR1 instead and leaves the depth alone.
 */
#include "console/layers.h"

#include <string>

#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {
constexpr int kSlots = 9;

std::string slotName(int depth) { return "WO" + std::to_string(depth); }

int depth(Context& ctx) { return int(ctx.vars.get("NO_LYR").num()); }
}  // namespace

void WOPEN(Context& ctx, int top, int left, int bottom, int right) {
  for (int k = 1; k <= kSlots; ++k) ctx.vars.declarePublic(slotName(k), std::string());
  const int d = depth(ctx) + 1;
  ctx.vars.assign("NO_LYR", d);
  // A depth past 9, e.g. a tenth WOPEN, still counts up but saves nothing; its matching WCLOSE
  // then restores nothing and only counts down.
  if (d >= 1 && d <= kSlots) ctx.vars.assign(slotName(d), ctx.screen->saveAll());
  ctx.screen->clearRegion(top, left, bottom, right);
  ctx.screen->setCursor(top, left);
}

void WCLOSE(Context& ctx) {
  const int d = depth(ctx);
  if (d >= 1 && d <= kSlots) {
    const Value& image = ctx.vars.get(slotName(d));
    if (image.isChar()) ctx.screen->restoreAll(image.str());
  }
  // The count falls even when nothing was restored, so extra WCLOSE calls push it below 0, and
  // later WOPEN calls save nothing until it is back at 1 or more.
  ctx.vars.assign("NO_LYR", d - 1);
}

void WCLOSE1(Context& ctx) {
  // When LYR1 is not text, the screen is left unchanged.
  const Value& image = ctx.vars.get("LYR1");
  if (image.isChar()) ctx.screen->restoreAll(image.str());
}

void registerLayerRoutines(Registry& r) {
  r.add("WOPEN", [](Context& c, const Args& a) -> Value {
    WOPEN(c, int(arg(a, 0).numOr(0)), int(arg(a, 1).numOr(0)), int(arg(a, 2).numOr(0)),
          int(arg(a, 3).numOr(0)));
    return {};
  }, "WOPEN(top, left, bottom, right): push a screen layer and clear the region");
  r.add("WCLOSE", [](Context& c, const Args&) -> Value {
    WCLOSE(c);
    return {};
  }, "WCLOSE(): pop the top screen layer");
  r.add("WCLOSE1", [](Context& c, const Args&) -> Value {
    WCLOSE1(c);
    return {};
  }, "WCLOSE1(): restore the screen saved in LYR1");
}

}  // namespace pos
