#pragma once
// The 25x80 console as a value: each cell a code page 437 byte, an attribute
// (foreground low four bits, background high four bits, so background 8 is
// dark grey) and whether it blinks (a colour with '*'), plus the cursor. It
// is the single source of truth; terminals only present it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <posconsole/settings.h>

namespace pos {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  uint8_t blink = 0;
  friend bool operator==(Cell, Cell) = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  explicit Screen(Settings& settings);

  const Cell& at(int row, int col) const { return cells_[row * kCols + col]; }
  Cell& at(int row, int col) { return cells_[row * kCols + col]; }

  // --- colour: the current colour string and its parsed attributes
  void setColor(std::string_view colorString);  // an invalid part keeps its default
  const std::string& color() const { return color_; }
  uint8_t standardAttr() const { return standard_; }
  uint8_t enhancedAttr() const { return enhanced_; }
  bool standardBlinks() const { return standardBlink_; }

  // --- output
  // Positioned output in the standard colour, clipped at the screen's edge;
  // the cursor ends after the text. An attribute given as a byte does not blink.
  void say(int row, int col, std::string_view text);
  void say(int row, int col, std::string_view text, uint8_t attr, bool blink = false);
  // Line-mode output: moves to the start of the next line (scrolling the
  // whole screen past the last row), then writes the text at the cursor.
  // Nothing happens while console output is switched off.
  void lineOut(std::string_view text);
  // Line-mode output at the cursor, without the line break first.
  void lineOutSameLine(std::string_view text);

  // --- regions
  void clear();  // whole screen, cursor to 0,0
  void clearRegion(int top, int left, int bottom, int right);
  void scroll(int top, int left, int bottom, int right, int lines);  // >0 up, <0 down
  // A saved region is an ordinary text holding each cell's byte and attribute;
  // when a cell of it blinks, a byte per cell saying which follows.
  std::string save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::string_view image);
  std::string saveAll() const { return save(0, 0, kRows - 1, kCols - 1); }
  void restoreAll(std::string_view image) { restore(0, 0, kRows - 1, kCols - 1, image); }
  // Box string: eight border bytes clockwise from the top-left corner, and an
  // optional fill byte; an empty string clears the rectangle. The cursor is
  // left on the first inner cell.
  void box(int top, int left, int bottom, int right, std::string_view boxString);

  // --- cursor
  void setCursor(int row, int col);
  int row() const { return row_; }
  int col() const { return col_; }
  void setCursorShape(int shape) { shape_ = shape; }  // 0 hidden, 1 underline, 3 block
  int cursorShape() const { return shape_; }

  // --- reading back (tests, renderer)
  std::string rowText(int row) const;                  // the 80 bytes of a row
  uint64_t generation() const { return generation_; }  // grows with every change

  Settings& settings() { return settings_; }

 private:
  Cell blankCell() const { return Cell{' ', standard_, standardBlink_}; }
  void touch();
  Settings& settings_;
  std::array<Cell, kRows * kCols> cells_{};
  std::string color_;
  uint8_t standard_ = 0x07;
  uint8_t enhanced_ = 0x70;
  bool standardBlink_ = false;
  int row_ = 0, col_ = 0, shape_ = 1;
  bool wrapPending_ = false;  // line output filled the last column
  uint64_t generation_ = 0;
};

// Parses a colour string ("W+/B", "gr+/n", "/w", "R*/w", "n/3,n/w", "7/1")
// into standard and enhanced attributes, and whether each blinks ('*');
// false when it cannot be read.
bool parseColor(std::string_view colorString, uint8_t& standard, uint8_t& enhanced,
                bool* standardBlink = nullptr, bool* enhancedBlink = nullptr);

}  // namespace pos
