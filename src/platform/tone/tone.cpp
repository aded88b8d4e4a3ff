#include "platform/tone/tone.h"

#include <cmath>
#include <limits>

namespace pos {

Tone normalizeTone(double hz, double ticks) {
  if (!(ticks >= 1)) ticks = 1;  // also catches NaN
  // ticks / 18.2 s written as ticks * 10000 / 182 ms: for whole ticks both
  // operands are exact, so 91 ticks is exactly 5000 ms and not 4999.
  double ms = std::floor(ticks * 10000.0 / 182.0);
  Tone t;
  t.ms = ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : static_cast<int>(ms);
  if (!(hz >= 0)) hz = 0;
  if (hz > 32767) hz = 32767;
  int whole = static_cast<int>(hz);
  t.hz = whole < 37 ? 0 : whole;
  return t;
}

}  // namespace pos
