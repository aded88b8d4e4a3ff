#pragma once
// Code page 437 for a terminal whose locale is not UTF-8: the line and
// block characters through the terminal's own alternate character set, as
// its terminfo entry describes it (acsc, smacs, rmacs), and every other
// character as the nearest ASCII one, so that each cell stays one column
// and every screen keeps its alignment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

struct GlyphTable {
  std::array<char, 256> text{};       // the byte to write for each cell byte
  std::array<bool, 256> alternate{};  // written inside the alternate set
  std::string enterAlternate, leaveAlternate;
  std::string enableAlternate;  // sent before a whole frame (terminfo's enacs)
};

// From terminfo's acsc (pairs of a VT100 line-drawing letter and the
// terminal's byte for it), smacs, rmacs and enacs; with an empty smacs or
// acsc everything is ASCII.
GlyphTable glyphTableFor(std::string_view acsc, std::string_view smacs, std::string_view rmacs,
                         std::string_view enacs = {});

// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// The program's own locale is left as it was.
bool localeIsUtf8();

// The glyphs for the terminal named by TERM under the environment's locale:
// nullopt under a UTF-8 locale, where the characters are written as UTF-8.
std::optional<GlyphTable> glyphsForTerminal();

}  // namespace pos
