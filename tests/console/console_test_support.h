#pragma once
// Helpers for the console tests: a painted screen to draw on, and the
// rectangle each recorded frame changed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/screen/display.h"
#include "platform/screen/screen.h"

namespace pos::testing {

constexpr char kPaint = '.';
constexpr uint8_t kPaintAttr = 0x07;

inline void paint(Screen& s) {
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < Screen::kCols; ++c) s.at(r, c) = Cell{uint8_t(kPaint), kPaintAttr};
}

struct Rect {
  int top = 0, left = 0, bottom = -1, right = -1;
  friend bool operator==(const Rect&, const Rect&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
  }
};

// The bounding box of every cell no longer painted: for growth steps that
// nest, the rectangle of the latest step.
inline Rect drawnArea(const RecordingDisplay::Frame& f) {
  Rect r{Screen::kRows, Screen::kCols, -1, -1};
  for (int y = 0; y < Screen::kRows; ++y)
    for (int x = 0; x < Screen::kCols; ++x)
      if (f.rows[size_t(y)][size_t(x)] != kPaint ||
          uint8_t(f.attrs[size_t(y)][size_t(x)]) != kPaintAttr) {
        r.top = std::min(r.top, y), r.left = std::min(r.left, x);
        r.bottom = std::max(r.bottom, y), r.right = std::max(r.right, x);
      }
  return r;
}

inline std::string bytesAt(const Screen& s, int row, int col, size_t n) {
  return s.rowText(row).substr(size_t(col), n);
}

// Text with code page 437 bytes as hex, for readable failures.
inline std::string hexed(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      out += "\\x";
      out += d[c >> 4];
      out += d[c & 15];
    }
  }
  return out;
}

}  // namespace pos::testing
