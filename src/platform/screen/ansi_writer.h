#pragma once
// Presents the screen model to an xterm-compatible terminal as bytes: code
// page 437 glyphs as UTF-8 (or, given a GlyphTable, as the terminal's
// alternate character set and ASCII), colours as SGR, explicit cursor moves.
// Tests capture the bytes through a ByteSink.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen/screen.h"
#include "platform/screen/terminal_glyphs.h"

namespace pos {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

class StringSink : public ByteSink {
 public:
  void write(std::string_view b) override { bytes.append(b); }
  std::string bytes;
};

// What the terminal can show: no colours (attributes become bold, underline,
// reverse), 8 colours (bright foregrounds as bold) or 16 and more (bright
// foregrounds as SGR 90-97).
enum class ColorMode { Monochrome, Colors8, Colors16 };

class AnsiWriter {
 public:
  AnsiWriter(ByteSink& sink, ColorMode mode) : sink_(sink), mode_(mode) {}

  // Writes, in one piece, the cells that differ from the last presented
  // frame, then the cursor's shape and place. Writes nothing at all when
  // neither the cells nor the cursor changed.
  void present(const Screen& screen);
  // The terminal's contents are unknown (cleared, resized, written by
  // someone else): the next present() redraws every cell.
  void invalidate();

  ColorMode mode() const { return mode_; }
  // Glyphs for a terminal that does not take UTF-8; null for UTF-8. The
  // table must outlive the writer. Every frame ends outside the alternate set.
  void setGlyphs(const GlyphTable* glyphs) {
    glyphs_ = glyphs;
    invalidate();
  }
  // The SGR sequence that selects a cell attribute, starting from a reset.
  static std::string sgr(uint8_t attr, ColorMode mode, bool blink = false);

 private:
  void moveTo(int row, int col);
  void putCell(Cell c);
  void putCursor(const Screen& screen);

  ByteSink& sink_;
  ColorMode mode_;
  std::string out_;  // the frame being built, kept to reuse its buffer
  std::array<Cell, Screen::kRows * Screen::kCols> last_{};
  bool valid_ = false;  // last_ is what the terminal shows
  int attr_ = -1;  // the terminal's current attribute (+0x100 blinking), -1 unknown
  int lastRow_ = -1, lastCol_ = -1, lastShape_ = -1;
  const GlyphTable* glyphs_ = nullptr;
  bool inAlternate_ = false;
};

}  // namespace pos
