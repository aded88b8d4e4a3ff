#pragma once
// The block-letter glyphs of both banners, one row per character.
#include <array>
#include <span>
#include <string_view>

namespace pos {

struct Glyph {
  char ch;
  const char* upperName;  // its routine in ALFABET (rows 7 to 9), or nullptr
  const char* lowerName;  // its routine in ALFABET1 (rows 12 to 14), or nullptr
  int advance;            // how far the column moves; not the width
  std::array<std::string_view, 3> rows;
};

std::span<const Glyph> glyphTable();

}  // namespace pos
