#pragma once
// Reads the byte stream that the suite sends to an Epson-compatible 9-pin
// dot-matrix printer and works out where every needle strikes, page by page.
// It follows the 9-pin command set of Epson's ESC/P Reference Manual
// (the "ESC/P" column for 9-pin printers, as the LX-300 implements it):
//
//   bytes            command          effect here
//   0D               CR               print position to the left margin
//   0A               LF               one line down (current spacing), to the left margin
//   0C               FF               top of the next page, left margin
//   1B 33 n          ESC 3 n          line spacing n/216 inch
//   1B 32            ESC 2            line spacing 1/6 inch
//   1B 4A n          ESC J n          paper n/216 inch down at once, column kept
//   1B 45 / 1B 46    ESC E / ESC F    emphasized printing on / off
//   1B 40            ESC @            reset: 1/6-inch spacing, emphasized off, left margin
//   1B 4C nL nH d…   ESC L            nL + 256·nH columns of 120-per-inch graphics;
//                                     bit 7 of a data byte fires the top needle
//   20–FF (not 7F)   characters       code page 437 text at 10 characters per inch
//
// Needles are 1/72 inch apart (three feed units of 1/216 inch); text dots and
// graphics columns are 1/120 inch apart; emphasized printing strikes every
// text dot again 1/240 inch to the right. A character that would cross the
// right margin goes to the start of the next line, as the printer wraps;
// graphics columns past the margin are dropped. Paper that feeds past the end
// of a page goes on to the next page, as continuous paper does.
//
// Anything else (other control bytes, other ESC commands, a command cut off by
// the end of the stream) is skipped and listed, never guessed at: an unknown
// ESC command skips the ESC and its command byte only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "preview/dot_font.h"

namespace pos::preview {

// Positions in 1/240 inch across from the left margin and 1/216 inch down
// from the top of the page.
constexpr int kUnitsPerInchX = 240;
constexpr int kUnitsPerInchY = 216;
constexpr int kGraphicsColumn = kUnitsPerInchX / 120;  // 2
constexpr int kNeedlePitch = kUnitsPerInchY / 72;      // 3
constexpr int kCharacterWidth = kUnitsPerInchX / 10;   // 24

struct Dot {
  int x = 0;
  int y = 0;
  bool operator<(const Dot& o) const { return y != o.y ? y < o.y : x < o.x; }
  bool operator==(const Dot& o) const = default;
};

struct Page {
  std::vector<Dot> dots;
};

struct Skipped {
  size_t offset = 0;  // of the first byte skipped
  std::string what;
};

struct Paper {
  int lineWidth = 8 * kUnitsPerInchX;    // an 8-inch line: 80 characters, 960 columns
  int pageLength = 11 * kUnitsPerInchY;  // 11-inch continuous forms
};

struct Printout {
  std::vector<Page> pages;  // at least one
  std::vector<Skipped> skipped;
};

Printout interpret(const std::vector<uint8_t>& stream, const DotFont& font,
                   const Paper& paper = {});

}  // namespace pos::preview
