/*
 * Turns an ESC/P byte stream into struck positions on pages. feed hands each byte to byte(), a
 * state machine whose state, command byte and graphics buffer carry an unfinished sequence over
 * from one piece to the next. Text goes through character and graphics through graphicsColumn, and
 * both strike the last page. All paper movement goes through feedPaper, which starts new pages.
 * When the page limit is met, newPage sets cut instead, and feed stops reading. finish lists a
 * sequence still open, and take hands over the printout.
 */
#include "preview/escp_interpreter.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace pos::preview {

namespace {

std::string hex(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

}  // namespace

// Each row is rounded up to whole 64-bit words: a width of 1920 gives 30 words, and 1921 gives 31.
Page::Page(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      words_((size_t(width_) + 63) / 64),
      bits_(words_ * size_t(height_)) {}

void Page::strike(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[size_t(y) * words_ + size_t(x) / 64] |= uint64_t(1) << (x % 64);
  lowest_ = std::max(lowest_, y);
}

bool Page::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return (row(y)[size_t(x) / 64] >> (x % 64)) & 1;
}

std::vector<Dot> Page::dots() const {
  std::vector<Dot> out;
  // Rows below lowest_ were never struck, so the scan stops there. bits &= bits - 1 clears the
  // lowest set bit, so each set bit is visited once, left to right.
  for (int y = 0; y <= lowest_; ++y)
    for (size_t w = 0; w < words_; ++w)
      for (uint64_t bits = row(y)[w]; bits; bits &= bits - 1)
        out.push_back({int(w * 64) + std::countr_zero(bits), y});
  return out;
}

EscpInterpreter::EscpInterpreter(const DotFont& font, const Paper& paper, Limits limits)
    : font_(font),
      paper_{std::max(paper.lineWidth, kCharacterWidth), std::max(paper.pageLength, 1)},
      limits_(limits) {
  newPage();
  out_.cut = false;
}

// Text wraps before the margin and graphics past it are dropped, so the
// head strikes left of the line's end; glyphs hang below the last line.
void EscpInterpreter::newPage() {
  // Taking the max with 1 means a page limit of zero still keeps the first page, which the
  // constructor's call creates.
  if (out_.pages.size() >= std::max<size_t>(1, limits_.pages)) {
    out_.cut = true;
    return;
  }
  // The page is padded below pageLength by the glyph's needle span, so a glyph printed on the last
  // line still fits: 9 rows give 27 extra units.
  const int needles = std::max(font_.rows(), 8);
  out_.pages.emplace_back(paper_.lineWidth, paper_.pageLength + needles * kNeedlePitch);
  y_ = 0;
  x_ = 0;
}

void EscpInterpreter::skip(size_t at, std::string what) {
  if (out_.skipped.size() < limits_.listed) out_.skipped.push_back({at, std::move(what)});
  ++out_.skippedCount;
}

void EscpInterpreter::lineFeed() {
  feedPaper(spacing_);
  x_ = 0;
}

void EscpInterpreter::feedPaper(int units) {
  y_ += units;
  // A loop, because one feed can cross more than one page. Only the overflow is carried to the new
  // page, and the column is restored because newPage resets it. Once the printout is full, the
  // loop stops and y_ stays past the page.
  while (y_ >= paper_.pageLength && !full()) {
    const int rest = y_ - paper_.pageLength;
    const int x = x_;
    newPage();
    y_ = rest;
    x_ = x;
  }
}

void EscpInterpreter::character(uint8_t c) {
  // With an 8-inch line of 1920 units, the 80th character starts at 1896 and ends exactly at 1920,
  // so it fits; the 81st wraps.
  if (x_ + kCharacterWidth > paper_.lineWidth) lineFeed();
  // The wrap may have met the page limit; striking now would draw on a page already kept as
  // complete.
  if (full()) return;
  for (int r = 0; r < font_.rows(); ++r) {
    const uint8_t bits = font_.row(c, r);
    for (int col = 0; col < 8; ++col) {
      if (!(bits & (0x80 >> col))) continue;
      strike(x_ + col * kGraphicsColumn, y_ + r * kNeedlePitch);
      if (emphasized_) strike(x_ + col * kGraphicsColumn + 1, y_ + r * kNeedlePitch);
    }
  }
  x_ += kCharacterWidth;
}

void EscpInterpreter::graphicsColumn(uint8_t needles) {
  // Columns past the margin are not drawn, but x_ still advances.
  if (x_ < paper_.lineWidth) {
    for (int n = 0; n < 8; ++n)
      if (needles & (0x80 >> n)) strike(x_, y_ + n * kNeedlePitch);
  }
  x_ += kGraphicsColumn;
}

void EscpInterpreter::feed(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n && !full(); ++i) {
    byte(data[i]);
    ++offset_;
  }
}

void EscpInterpreter::byte(uint8_t b) {
  switch (state_) {
    case State::Text:
      switch (b) {
        case 0x0D:
          x_ = 0;
          return;
        case 0x0A:
          lineFeed();
          return;
        case 0x0C:
          newPage();
          return;
        case 0x1B:
          escAt_ = offset_;
          state_ = State::Escape;
          return;
        default:
          if (b < 0x20 || b == 0x7F)
            skip(offset_, "control byte " + hex(b));
          else
            character(b);
          return;
      }
    case State::Escape:
      command_ = b;
      // Text is set first, so a command with no parameter, or an unknown one, ends after its
      // command byte.
      state_ = State::Text;
      switch (b) {
        case '3':
        case 'J':
          state_ = State::Value;
          return;
        case 'L':
          state_ = State::CountLow;
          return;
        case '2':
          spacing_ = 36;
          return;
        case 'E':
          emphasized_ = true;
          return;
        case 'F':
          emphasized_ = false;
          return;
        case '@':
          spacing_ = 36;
          emphasized_ = false;
          x_ = 0;
          return;
        default:
          skip(escAt_, "unknown command ESC " + hex(b));
          return;
      }
    case State::Value:
      state_ = State::Text;
      if (command_ == '3')
        spacing_ = b;
      else
        feedPaper(b);
      return;
    case State::CountLow:
      columns_ = b;
      state_ = State::CountHigh;
      return;
    case State::CountHigh:
      columns_ |= size_t(b) << 8;
      graphics_.clear();
      // An ESC L of zero columns reads no data bytes.
      state_ = columns_ ? State::Graphics : State::Text;
      return;
    case State::Graphics:
      graphics_.push_back(b);
      // Columns are only drawn once all have arrived, so an ESC L cut off by the end of the stream
      // prints nothing.
      if (graphics_.size() < columns_) return;
      state_ = State::Text;
      for (uint8_t c : graphics_) graphicsColumn(c);
      return;
  }
}

void EscpInterpreter::finish() {
  // Once the printout is cut, an open sequence is not listed.
  if (full()) return;
  switch (state_) {
    case State::Text:
      break;
    case State::Escape:
      skip(escAt_, "ESC at the end of the stream");
      break;
    case State::Value:
    case State::CountLow:
    case State::CountHigh:
      skip(escAt_, "ESC " + hex(command_) + " cut off by the end of the stream");
      break;
    case State::Graphics:
      skip(escAt_, "ESC L of " + std::to_string(columns_) + " columns cut off after " +
                       std::to_string(graphics_.size()));
      break;
  }
  state_ = State::Text;
}

Printout interpret(const std::vector<uint8_t>& stream, const DotFont& font, const Paper& paper) {
  EscpInterpreter in(font, paper);
  in.feed(stream.data(), stream.size());
  in.finish();
  return in.take();
}

}  // namespace pos::preview
