#pragma once
// Where the screen model is shown. Every tone, pause and key wait presents
// the screen first (presentation.h), so what a routine drew is on the
// terminal while the program waits or sounds.
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace pos {

class Display {
 public:
  virtual ~Display() = default;
  // Shows the screen as it stands now; unchanged cells cost nothing.
  virtual void present(const Screen& screen) = 0;
  // Rings the terminal's bell (BELL without a sound device).
  virtual void bell() {}
};

// Keeps a copy of the screen at every present that changed something, so
// tests see each step of an animation and not only the end. Clearing
// `frames` keeps what was presented last: an unchanged screen stays unrecorded.
class RecordingDisplay : public Display {
 public:
  struct Frame {
    std::vector<std::string> rows;  // 25 rows of 80 bytes
    std::vector<std::string> attrs;  // 25 rows of 80 attribute bytes
    int cursorRow = 0, cursorCol = 0, cursorShape = 0;
  };
  void present(const Screen& screen) override {
    if (presented_ && screen.generation() == lastGeneration_) return;
    presented_ = true;
    lastGeneration_ = screen.generation();
    Frame f;
    for (int r = 0; r < Screen::kRows; ++r) {
      f.rows.push_back(screen.rowText(r));
      std::string a(Screen::kCols, '\0');
      for (int c = 0; c < Screen::kCols; ++c) a[size_t(c)] = char(screen.at(r, c).attr);
      f.attrs.push_back(std::move(a));
    }
    f.cursorRow = screen.row();
    f.cursorCol = screen.col();
    f.cursorShape = screen.cursorShape();
    frames.push_back(std::move(f));
  }
  void bell() override { ++bells; }
  std::vector<Frame> frames;
  int bells = 0;

 private:
  bool presented_ = false;
  uint64_t lastGeneration_ = 0;
};

}  // namespace pos
