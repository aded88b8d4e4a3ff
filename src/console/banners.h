#pragma once
// Block-letter banners: ALFABET on rows 6 to 10, ALFABET1 on rows 11 to 15.
// Each known character clicks (800 Hz, 1 tick; the screen is shown first, so
// the banner appears letter by letter) and is drawn by its glyph routine at
// the current column, which then moves on by the glyph's advance; after
// every character, known or not, the frame is extended: ╔/║/╚ one column
// left of the start, six ═ on the top and bottom rows from where the last
// piece ended, ╗/║/╝ one column right of the current column. Text past its
// 17th character is ignored. Anything past column 79 is clipped, never
// wrapped.
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

enum class Banner { Upper, Lower };

// ALFABET: in 3/n (n/w monochrome), the caller's colour given back.
void ALFABET(Context& ctx, std::string_view text, int startCol);
// ALFABET1: the caller's colour, cursor hidden while drawing, a full block
// after.
void ALFABET1(Context& ctx, std::string_view text, int startCol);
// A glyph routine: the click, then the glyph's rows at `col` in its band.
void drawGlyph(Context& ctx, char ch, Banner banner, int col);

void registerBannerRoutines(Registry& r);

}  // namespace pos
