#include "platform/screen/screen.h"

#include <algorithm>

#include "platform/runtime/interrupt.h"

namespace pos {
namespace {

constexpr const char* kDefaultColor = "W/N,N/W";

int clampRow(int r) { return std::clamp(r, 0, Screen::kRows - 1); }
int clampCol(int c) { return std::clamp(c, 0, Screen::kCols - 1); }

// A rectangle cut to the screen; empty when nothing of it is on the screen.
struct Rect {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
  int width() const { return right - left + 1; }
};

Rect onScreen(int top, int left, int bottom, int right) {
  return {std::max(top, 0), std::max(left, 0), std::min(bottom, Screen::kRows - 1),
          std::min(right, Screen::kCols - 1)};
}

}  // namespace

void Screen::touch() {
  ++generation_;
  noteScreenChange();
}

Screen::Screen(Settings& settings) : settings_(settings) {
  setColor(kDefaultColor);
  for (Cell& c : cells_) c = blankCell();
}

void Screen::setColor(std::string_view colorString) {
  color_ = std::string(colorString);
  parseColor(colorString, standard_, enhanced_, &standardBlink_);
}

void Screen::say(int row, int col, std::string_view text) {
  say(row, col, text, standard_, standardBlink_);
}

void Screen::say(int row, int col, std::string_view text, uint8_t attr, bool blink) {
  if (row >= 0 && row < kRows) {
    for (size_t i = 0; i < text.size(); ++i) {
      const long c = col + static_cast<long>(i);
      if (c >= kCols) break;
      if (c >= 0) at(row, static_cast<int>(c)) = Cell{static_cast<uint8_t>(text[i]), attr, blink};
    }
  }
  const long end = col + static_cast<long>(text.size());
  row_ = clampRow(row);
  col_ = static_cast<int>(std::clamp<long>(end, 0, kCols - 1));
  wrapPending_ = false;
  touch();
}

// Line mode behaves like a teletype: CR returns, LF and the right edge go to
// the next line, and the last line scrolls the whole screen up. After the last
// column the cursor stays there until more text forces the wrap.
void Screen::lineOutSameLine(std::string_view text) {
  if (!settings_.consoleOutput) return;
  auto newline = [this] {
    col_ = 0;
    wrapPending_ = false;
    if (row_ >= kRows - 1)
      scroll(0, 0, kRows - 1, kCols - 1, 1);
    else
      ++row_;
  };
  for (char ch : text) {
    if (ch == '\r') {
      col_ = 0, wrapPending_ = false;
    } else if (ch == '\n') {
      newline();
    } else {
      if (wrapPending_) newline();
      at(row_, col_) = Cell{static_cast<uint8_t>(ch), standard_, standardBlink_};
      if (col_ == kCols - 1)
        wrapPending_ = true;
      else
        ++col_;
    }
  }
  touch();
}

void Screen::lineOut(std::string_view text) {
  if (!settings_.consoleOutput) return;
  std::string withBreak = "\n";
  withBreak += text;
  lineOutSameLine(withBreak);
}

void Screen::clear() {
  for (Cell& c : cells_) c = blankCell();
  row_ = col_ = 0;
  wrapPending_ = false;
  touch();
}

void Screen::clearRegion(int top, int left, int bottom, int right) {
  const Rect r = onScreen(top, left, bottom, right);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) at(y, x) = blankCell();
  touch();
}

// Zero lines, or as many as the region is high, clears the region.
void Screen::scroll(int top, int left, int bottom, int right, int lines) {
  const Rect r = onScreen(top, left, bottom, right);
  if (r.empty()) return;
  const int height = r.bottom - r.top + 1;
  if (lines == 0 || lines >= height || lines <= -height) {
    clearRegion(r.top, r.left, r.bottom, r.right);
    return;
  }
  const Cell blank = blankCell();
  if (lines > 0) {
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        at(y, x) = y + lines <= r.bottom ? at(y + lines, x) : blank;
  } else {
    for (int y = r.bottom; y >= r.top; --y)
      for (int x = r.left; x <= r.right; ++x)
        at(y, x) = y + lines >= r.top ? at(y + lines, x) : blank;
  }
  touch();
}

std::string Screen::save(int top, int left, int bottom, int right) const {
  const Rect r = onScreen(top, left, bottom, right);
  std::string image;
  if (r.empty()) return image;
  std::string blinks;
  bool anyBlink = false;
  image.reserve(static_cast<size_t>(2 * r.width() * (r.bottom - r.top + 1)));
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      const Cell& c = at(y, x);
      image.push_back(static_cast<char>(c.ch));
      image.push_back(static_cast<char>(c.attr));
      blinks.push_back(static_cast<char>(c.blink));
      anyBlink = anyBlink || c.blink;
    }
  if (anyBlink) image += blinks;
  return image;
}

// An image of the wrong size restores the cells it covers and leaves the rest.
void Screen::restore(int top, int left, int bottom, int right, std::string_view image) {
  const Rect r = onScreen(top, left, bottom, right);
  if (r.empty()) return;
  const size_t cells = static_cast<size_t>(r.width() * (r.bottom - r.top + 1));
  const bool blinks = image.size() == 3 * cells;
  size_t i = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x, i += 2) {
      if (i + 1 >= image.size()) {
        touch();
        return;
      }
      const uint8_t blink = blinks ? static_cast<uint8_t>(image[2 * cells + i / 2] != 0) : 0;
      at(y, x) = Cell{static_cast<uint8_t>(image[i]), static_cast<uint8_t>(image[i + 1]), blink};
    }
  touch();
}

// Bytes missing from a short box string repeat its last byte, so a single
// byte draws the whole border with it.
void Screen::box(int top, int left, int bottom, int right, std::string_view boxString) {
  if (boxString.empty()) {
    clearRegion(top, left, bottom, right);
    setCursor(top + 1, left + 1);
    return;
  }
  if (top > bottom || left > right) {
    setCursor(top + 1, left + 1);
    return;
  }
  enum { TL, Top, TR, Right, BR, Bottom, BL, Left };
  uint8_t b[8];
  for (size_t i = 0; i < 8; ++i)
    b[i] = static_cast<uint8_t>(boxString[std::min(i, boxString.size() - 1)]);
  auto put = [this](int y, int x, uint8_t ch) {
    if (y >= 0 && y < kRows && x >= 0 && x < kCols) at(y, x) = Cell{ch, standard_, standardBlink_};
  };
  // Loops run over the part on the screen only, so a huge box costs no more
  // than a full-screen one.
  const int x0 = std::max(left + 1, 0), x1 = std::min(right - 1, kCols - 1);
  const int y0 = std::max(top + 1, 0), y1 = std::min(bottom - 1, kRows - 1);
  if (boxString.size() > 8) {
    const uint8_t fill = static_cast<uint8_t>(boxString[8]);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(y, x, fill);
  }
  for (int x = x0; x <= x1; ++x) put(top, x, b[Top]), put(bottom, x, b[Bottom]);
  for (int y = y0; y <= y1; ++y) put(y, left, b[Left]), put(y, right, b[Right]);
  put(top, left, b[TL]);
  put(top, right, b[TR]);
  put(bottom, right, b[BR]);
  put(bottom, left, b[BL]);
  setCursor(top + 1, left + 1);
  touch();
}

void Screen::setCursor(int row, int col) {
  row_ = clampRow(row);
  col_ = clampCol(col);
  wrapPending_ = false;
  touch();
}

std::string Screen::rowText(int row) const {
  std::string text;
  if (row < 0 || row >= kRows) return text;
  text.reserve(kCols);
  for (int x = 0; x < kCols; ++x) text.push_back(static_cast<char>(at(row, x).ch));
  return text;
}

}  // namespace pos
