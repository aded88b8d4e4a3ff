#include "preview/escp_interpreter.h"

#include <cstdio>

namespace pos::preview {

namespace {

std::string hex(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

class Head {
 public:
  Head(const DotFont& font, const Paper& paper, Printout& out)
      : font_(font), paper_(paper), out_(out) {
    out_.pages.emplace_back();
  }

  void carriageReturn() { x_ = 0; }
  void lineFeed() {
    feed(spacing_);
    x_ = 0;
  }
  void formFeed() {
    out_.pages.emplace_back();
    y_ = 0;
    x_ = 0;
  }
  void feed(int units) {
    y_ += units;
    while (y_ >= paper_.pageLength) {
      y_ -= paper_.pageLength;
      out_.pages.emplace_back();
    }
  }
  void setSpacing(int units) { spacing_ = units; }
  void setEmphasized(bool on) { emphasized_ = on; }
  void reset() {
    spacing_ = 36;
    emphasized_ = false;
    x_ = 0;
  }

  void character(uint8_t c) {
    if (x_ + kCharacterWidth > paper_.lineWidth) lineFeed();
    for (int r = 0; r < font_.rows(); ++r) {
      uint8_t bits = font_.row(c, r);
      for (int col = 0; col < 8; ++col) {
        if (!(bits & (0x80 >> col))) continue;
        strike(x_ + col * kGraphicsColumn, y_ + r * kNeedlePitch);
        if (emphasized_) strike(x_ + col * kGraphicsColumn + 1, y_ + r * kNeedlePitch);
      }
    }
    x_ += kCharacterWidth;
  }

  void graphicsColumn(uint8_t needles) {
    if (x_ < paper_.lineWidth) {
      for (int n = 0; n < 8; ++n)
        if (needles & (0x80 >> n)) strike(x_, y_ + n * kNeedlePitch);
    }
    x_ += kGraphicsColumn;
  }

 private:
  void strike(int x, int y) { out_.pages.back().dots.push_back({x, y}); }

  const DotFont& font_;
  const Paper& paper_;
  Printout& out_;
  int x_ = 0, y_ = 0;
  int spacing_ = 36;
  bool emphasized_ = false;
};

}  // namespace

Printout interpret(const std::vector<uint8_t>& s, const DotFont& font, const Paper& paper) {
  Printout out;
  Head head(font, paper, out);
  auto skip = [&](size_t at, std::string what) { out.skipped.push_back({at, std::move(what)}); };
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const size_t at = i;
    const uint8_t b = s[i++];
    switch (b) {
      case 0x0D:
        head.carriageReturn();
        continue;
      case 0x0A:
        head.lineFeed();
        continue;
      case 0x0C:
        head.formFeed();
        continue;
      case 0x1B:
        break;
      default:
        if (b < 0x20 || b == 0x7F)
          skip(at, "control byte " + hex(b));
        else
          head.character(b);
        continue;
    }
    if (i >= n) {
      skip(at, "ESC at the end of the stream");
      break;
    }
    const uint8_t cmd = s[i++];
    auto param = [&](size_t count) {
      if (i + count <= n) return true;
      skip(at, "ESC " + hex(cmd) + " cut off by the end of the stream");
      i = n;
      return false;
    };
    switch (cmd) {
      case '3':
        if (param(1)) head.setSpacing(s[i++]);
        break;
      case '2':
        head.setSpacing(36);
        break;
      case 'J':
        if (param(1)) head.feed(s[i++]);
        break;
      case 'E':
        head.setEmphasized(true);
        break;
      case 'F':
        head.setEmphasized(false);
        break;
      case '@':
        head.reset();
        break;
      case 'L': {
        if (!param(2)) break;
        const size_t columns = size_t(s[i]) | size_t(s[i + 1]) << 8;
        i += 2;
        if (i + columns > n) {
          skip(at, "ESC L of " + std::to_string(columns) + " columns cut off after " +
                       std::to_string(n - i));
          i = n;
          break;
        }
        for (size_t c = 0; c < columns; ++c) head.graphicsColumn(s[i + c]);
        i += columns;
        break;
      }
      default:
        skip(at, "unknown command ESC " + hex(cmd));
        break;
    }
  }
  return out;
}

}  // namespace pos::preview
