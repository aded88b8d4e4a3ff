#pragma once
/// @file
/// The 25x80 console as a value: each cell a code page 437 byte, an attribute
/// (foreground low four bits, background high four bits, so background 8 is
/// dark grey) and whether it blinks (a colour with '*'), plus the cursor. It
/// is the single source of truth; terminals only present it.
///
/// Rows and columns count from 0; output and regions are cut at the
/// screen's edges.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <posconsole/settings.h>

namespace pos {

/// One character cell of the screen.
struct Cell {
  uint8_t ch = ' ';     ///< the character, a code page 437 byte
  uint8_t attr = 0x07;  ///< foreground in the low four bits, background in the high
  uint8_t blink = 0;    ///< 1 when the cell blinks
  /// Cells are equal when character, attribute and blinking are.
  friend bool operator==(Cell, Cell) = default;
};

/// The screen model every routine draws on (see the file's description).
class Screen {
 public:
  static constexpr int kRows = 25;  ///< rows 0..24
  static constexpr int kCols = 80;  ///< columns 0..79

  /// A blank screen in the colour "W/N,N/W", reading console output from
  /// `settings`.
  explicit Screen(Settings& settings);

  /// The cell at (row, col); both must be on the screen.
  const Cell& at(int row, int col) const { return cells_[row * kCols + col]; }
  /// The cell at (row, col), to change; both must be on the screen.
  Cell& at(int row, int col) { return cells_[row * kCols + col]; }

  /// @name Colour: the current colour string and its parsed attributes
  /// @{
  /// Makes `colorString` (see parseColor()) the current colour string; an
  /// invalid part keeps its default.
  void setColor(std::string_view colorString);
  /// The colour string last set.
  const std::string& color() const { return color_; }
  /// The attribute of ordinary output (the string's first colour).
  uint8_t standardAttr() const { return standard_; }
  /// The attribute of fields and bars (the string's second colour).
  uint8_t enhancedAttr() const { return enhanced_; }
  /// Whether ordinary output blinks.
  bool standardBlinks() const { return standardBlink_; }
  /// @}

  /// @name Output
  /// @{

  /// Positioned output in the standard colour, clipped at the screen's edge;
  /// the cursor ends after the text. An attribute given as a byte does not blink.
  void say(int row, int col, std::string_view text);
  /// The same, in attribute `attr`, blinking when asked.
  void say(int row, int col, std::string_view text, uint8_t attr, bool blink = false);
  /// Line-mode output: moves to the start of the next line (scrolling the
  /// whole screen past the last row), then writes the text at the cursor.
  /// Nothing happens while console output is switched off.
  void lineOut(std::string_view text);
  /// Line-mode output at the cursor, without the line break first.
  void lineOutSameLine(std::string_view text);
  /// @}

  /// @name Regions
  /// Rectangles from (top, left) to (bottom, right), both corners included.
  /// @{
  void clear();  ///< whole screen, cursor to 0,0
  /// Blanks the rectangle in the standard colour; the cursor stays.
  void clearRegion(int top, int left, int bottom, int right);
  /// Scrolls the rectangle by `lines` (>0 up, <0 down), blanking what comes
  /// in; 0, or the rectangle's height or more, clears it.
  void scroll(int top, int left, int bottom, int right, int lines);
  /// The rectangle's cells, for restore(). A saved region is an ordinary
  /// text holding each cell's byte and attribute;
  /// when a cell of it blinks, a byte per cell saying which follows.
  std::string save(int top, int left, int bottom, int right) const;
  /// Puts back an image save() made of a rectangle of the same size.
  void restore(int top, int left, int bottom, int right, std::string_view image);
  /// save() of the whole screen.
  std::string saveAll() const { return save(0, 0, kRows - 1, kCols - 1); }
  /// restore() of the whole screen.
  void restoreAll(std::string_view image) { restore(0, 0, kRows - 1, kCols - 1, image); }
  /// Draws a box in the standard colour with the rectangle as its outline.
  /// Box string: eight border bytes clockwise from the top-left corner, and an
  /// optional fill byte; an empty string clears the rectangle. The cursor is
  /// left on the first inner cell.
  void box(int top, int left, int bottom, int right, std::string_view boxString);
  /// @}

  /// @name Cursor
  /// @{

  /// Moves the cursor, kept on the screen.
  void setCursor(int row, int col);
  /// The cursor's row.
  int row() const { return row_; }
  /// The cursor's column.
  int col() const { return col_; }
  void setCursorShape(int shape) { shape_ = shape; }  ///< 0 hidden, 1 underline, 3 block
  /// The shape setCursorShape() gave; 1 at first.
  int cursorShape() const { return shape_; }
  /// @}

  /// @name Reading back (tests, renderer)
  /// @{
  std::string rowText(int row) const;                  ///< the 80 bytes of a row
  uint64_t generation() const { return generation_; }  ///< grows with every change
  /// @}

  /// The settings the screen reads console output from.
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
  bool wrapPending_ = false;  ///< line output filled the last column
  uint64_t generation_ = 0;
};

/// Parses a colour string ("W+/B", "gr+/n", "/w", "R*/w", "n/3,n/w", "7/1")
/// into standard and enhanced attributes, and whether each blinks ('*');
/// false when it cannot be read.
bool parseColor(std::string_view colorString, uint8_t& standard, uint8_t& enhanced,
                bool* standardBlink = nullptr, bool* enhancedBlink = nullptr);

}  // namespace pos
