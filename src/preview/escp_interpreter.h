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

// Where needles struck on one sheet, each position once however often it
// was struck: memory stays the same for a page overprinted a thousand times.
class Page {
 public:
  Page(int width, int height);

  void strike(int x, int y);
  bool at(int x, int y) const;
  int width() const { return width_; }
  int height() const { return height_; }
  // The lowest row struck, or -1 on a blank page.
  int lowest() const { return lowest_; }
  // Row y as bits, bit (x % 64) of word x / 64 the position x.
  const uint64_t* row(int y) const { return &bits_[size_t(y) * words_]; }
  size_t wordsPerRow() const { return words_; }
  // Every position struck, top to bottom and left to right.
  std::vector<Dot> dots() const;

 private:
  int width_, height_;
  size_t words_;
  int lowest_ = -1;
  std::vector<uint64_t> bits_;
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
  std::vector<Page> pages;       // at least one
  std::vector<Skipped> skipped;  // the first ones, as many as asked for
  size_t skippedCount = 0;       // all of them
  bool cut = false;              // the stream went on past the last page kept
};

// Reads a stream piece by piece as it arrives, so that a stream of any
// length takes the memory of the pages kept and no more. A sequence may be
// split anywhere between two pieces.
class EscpInterpreter {
 public:
  struct Limits {
    size_t pages = SIZE_MAX;   // once the paper moves on to one more, reading ends
    size_t listed = SIZE_MAX;  // skipped sequences kept in the printout
  };
  EscpInterpreter(const DotFont& font, const Paper& paper, Limits limits);
  EscpInterpreter(const DotFont& font, const Paper& paper = {})
      : EscpInterpreter(font, paper, Limits{}) {}

  void feed(const uint8_t* data, size_t n);
  // The end of the stream: a sequence still open is skipped and listed.
  void finish();
  // The last page kept is complete: what follows would not be drawn.
  bool full() const { return out_.cut; }
  const Printout& printout() const { return out_; }
  Printout take() { return std::move(out_); }

 private:
  enum class State { Text, Escape, Value, CountLow, CountHigh, Graphics };
  void byte(uint8_t b);
  void skip(size_t at, std::string what);
  void newPage();
  void lineFeed();
  void feedPaper(int units);
  void character(uint8_t c);
  void graphicsColumn(uint8_t needles);
  void strike(int x, int y) { out_.pages.back().strike(x, y); }

  const DotFont font_;  // a copy: small, and the reader may outlive the caller's font
  const Paper paper_;
  const Limits limits_;
  Printout out_;
  int x_ = 0, y_ = 0;
  int spacing_ = 36;
  bool emphasized_ = false;
  State state_ = State::Text;
  size_t offset_ = 0;              // of the next byte fed
  size_t escAt_ = 0;               // of the ESC of the sequence being read
  uint8_t command_ = 0;            // its command byte
  size_t columns_ = 0;             // of an ESC L being read
  std::vector<uint8_t> graphics_;  // its columns so far: a cut-off ESC L prints nothing
};

// The whole stream at once.
Printout interpret(const std::vector<uint8_t>& stream, const DotFont& font,
                   const Paper& paper = {});

}  // namespace pos::preview
