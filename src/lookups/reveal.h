#pragma once
// A text revealed on one row from the middle outward, one column more on each
// side per step, about the boundary between columns 40 and 41. A text of odd
// length loses its last character. Each step is shown before its pause.
#include <string>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// The pauses, on the clock seam. POROS1's is 4000/150 (about 27) times POROS's.
inline constexpr int64_t kPorosPauseUs = 3000;
inline constexpr int64_t kPoros1PauseUs = kPorosPauseUs * 4000 / 150;

// Sets "gr+/n" ("w/n" on monochrome) and leaves it set, blanks the text's
// width less one from column (80 - n) / 2 + 1, then reveals.
void POROS(Context& ctx, const std::string& text, int row);
// Reveals in the current colour without blanking first, more slowly.
void POROS1(Context& ctx, const std::string& text, int row);

void registerRevealRoutines(Registry& r);

}  // namespace pos
