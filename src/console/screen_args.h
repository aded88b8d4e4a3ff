#pragma once
// Reading screen positions from routine arguments. Callers pass rows and
// columns as numbers; anything else, and NaN, counts as 0, and values are held
// to a range far past the screen, so a wild coordinate is clipped like any
// other and never overflows an int.
#include <cmath>

#include "platform/runtime/routines.h"

namespace pos {

inline int coordArg(const Args& a, size_t i, int fallback = 0) {
  const Value& v = arg(a, i);
  if (!v.isNumber() || std::isnan(v.num())) return fallback;
  const double n = std::trunc(v.num());
  return n < -10000 ? -10000 : n > 10000 ? 10000 : int(n);
}

}  // namespace pos
