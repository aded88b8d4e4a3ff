#include "console/wait_notice.h"

namespace pos {

namespace {
// Writes a reverse-video notice across the bottom row and puts the row back when given an empty
// text, returning the cursor to where it was either way.
constexpr int kRow = Screen::kRows - 1;
constexpr uint8_t kReverse = 0x70;
}  // namespace

void WaitNotice::operator()(const std::string& text) {
  const int row = screen_.row(), col = screen_.col();
  if (text.empty()) {
    if (saved_.empty()) return;
    screen_.restore(kRow, 0, kRow, Screen::kCols - 1, saved_);
    saved_.clear();
  } else {
    // The row is saved only for the first notice, so later notices never overwrite the saved
    // original.
    if (saved_.empty()) saved_ = screen_.save(kRow, 0, kRow, Screen::kCols - 1);
    std::string line = text;
    line.resize(Screen::kCols, ' ');
    screen_.say(kRow, 0, line, kReverse);
  }
  screen_.setCursor(row, col);
}

}  // namespace pos
