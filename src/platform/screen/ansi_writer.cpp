#include "platform/screen/ansi_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/screen/cp437.h"

namespace pos {
namespace {

// Unchanged cells up to this many between two changed ones are rewritten
// rather than skipped: cheaper than another cursor move.
constexpr int kMaxGap = 3;

static_assert(sizeof(Cell) == 3, "cells are compared as bytes");

bool sameCells(const Cell* a, const Cell* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(Cell)) == 0;
}

// PC colour order is blue 1, red 4; ANSI's is red 1, blue 4.
constexpr int ansiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void appendNumber(std::string& s, int n) {
  char buf[12];
  int i = 0;
  do {
    buf[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (i) s.push_back(buf[--i]);
}

}  // namespace

// Colour policy: the background is the attribute's high four bits; 8-15 are
// the bright backgrounds (8 dark grey), SGR 100-107 on a terminal of 16
// colours and more, their dim colour on one of 8. Blinking ('*' in the colour
// string) is SGR 5 and nothing else asks for it.
//
// Monochrome: a background brighter than the foreground is reverse video
// ("n/w", "/w"), blue on black is underline (the monochrome adapter's
// underline), a bright foreground is bold.
std::string AnsiWriter::sgr(uint8_t attr, ColorMode mode, bool blink) {
  const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  const bool bright = attr & 0x08, brightBg = attr & 0x80;
  std::string s = "\x1b[0";
  if (mode == ColorMode::Monochrome) {
    const bool reverse = bg > fg;
    if (bright) s += ";1";
    if (!reverse && fg == 1) s += ";4";
    if (blink) s += ";5";
    if (reverse) s += ";7";
  } else {
    s += ';';
    if (bright && mode == ColorMode::Colors16) {
      appendNumber(s, 90 + ansiColour(fg));
    } else {
      if (bright) s += "1;";
      appendNumber(s, 30 + ansiColour(fg));
    }
    s += ';';
    appendNumber(s, (brightBg && mode == ColorMode::Colors16 ? 100 : 40) + ansiColour(bg));
    if (blink) s += ";5";
  }
  s += 'm';
  return s;
}

void AnsiWriter::invalidate() {
  valid_ = false;
  attr_ = -1;
  lastRow_ = lastCol_ = lastShape_ = -1;
}

void AnsiWriter::moveTo(int row, int col) {
  out_ += "\x1b[";
  appendNumber(out_, row + 1);
  out_ += ';';
  appendNumber(out_, col + 1);
  out_ += 'H';
}

void AnsiWriter::putCell(Cell c) {
  const int look = c.attr | (c.blink ? 0x100 : 0);
  if (look != attr_) {
    out_ += sgr(c.attr, mode_, c.blink);
    attr_ = look;
  }
  if (!glyphs_) {
    out_ += cp437::utf8(c.ch);
    return;
  }
  const bool alternate = glyphs_->alternate[c.ch];
  if (alternate != inAlternate_) {
    out_ += alternate ? glyphs_->enterAlternate : glyphs_->leaveAlternate;
    inAlternate_ = alternate;
  }
  out_ += glyphs_->text[c.ch];
}

// Every changed run starts with an explicit move, so a glyph that some
// terminal draws wider than one column cannot shift the rest of the screen.
void AnsiWriter::present(const Screen& screen) {
  const Cell* cells = &screen.at(0, 0);
  const bool cursorSame =
      screen.row() == lastRow_ && screen.col() == lastCol_ && screen.cursorShape() == lastShape_;
  const bool cellsSame = valid_ && sameCells(cells, last_.data(), last_.size());
  if (cellsSame && cursorSame) return;

  out_.clear();
  // A terminal whose alternate set must be named first (a G1 designation).
  if (glyphs_ && !valid_) out_ += glyphs_->enableAlternate;
  if (!cellsSame) {
    for (int r = 0; r < Screen::kRows; ++r) {
      const Cell* row = cells + r * Screen::kCols;
      const Cell* old = last_.data() + r * Screen::kCols;
      if (valid_ && sameCells(row, old, Screen::kCols)) continue;
      auto changed = [&](int c) { return !valid_ || row[c] != old[c]; };
      int c = 0;
      while (c < Screen::kCols) {
        if (!changed(c)) {
          ++c;
          continue;
        }
        int end = c + 1;  // one past the last changed cell of the run
        for (int next = end; next < Screen::kCols && next <= end + kMaxGap; ++next)
          if (changed(next)) end = next + 1;
        moveTo(r, c);
        for (int k = c; k < end; ++k) putCell(row[k]);
        c = end;
      }
    }
    std::copy(cells, cells + last_.size(), last_.begin());
    valid_ = true;
  }
  if (inAlternate_) {
    out_ += glyphs_->leaveAlternate;
    inAlternate_ = false;
  }
  putCursor(screen);
  sink_.write(out_);
}

void AnsiWriter::putCursor(const Screen& screen) {
  const int shape = screen.cursorShape();
  if (shape != lastShape_) {
    if (shape == 0)
      out_ += "\x1b[?25l";
    else
      out_ += shape == 1 ? "\x1b[4 q\x1b[?25h" : "\x1b[2 q\x1b[?25h";
  }
  // A hidden cursor needs no place; a visible one is put back after drawing.
  if (shape != 0) moveTo(screen.row(), screen.col());
  lastRow_ = screen.row();
  lastCol_ = screen.col();
  lastShape_ = shape;
}

}  // namespace pos
