/*
 * Shows a list of prompts and lets the user pick one with a highlighted bar. prompt records each
 * prompt and draws it in the standard colour; run highlights the start prompt, moves the bar with
 * arrow, Home and End keys or jumps by first letter, and returns the 1-based choice, or 0 on Esc.
 * The prompts are cleared after every run.
 */
#include "platform/widgets/light_bar_menu.h"

#include <cctype>

#include "platform/keys/keyboard.h"
#include "platform/screen/screen.h"

namespace pos {

uint8_t lightBarAttr(uint8_t standard, uint8_t enhanced) {
  if (enhanced != standard) return enhanced;
  // Same colours would hide the bar: exchange foreground and background.
  return uint8_t(((standard & 0x0F) << 4) | ((standard >> 4) & 0x0F));
}

void LightBarMenu::prompt(int row, int col, std::string_view text) {
  Screen& s = *ctx_.screen;
  standard_ = s.standardAttr();
  bar_ = lightBarAttr(s.standardAttr(), s.enhancedAttr());
  prompts_.push_back({row, col, std::string(text)});
  draw(prompts_.size() - 1, false);
}

void LightBarMenu::draw(size_t i, bool bar) {
  const Prompt& p = prompts_[i];
  ctx_.screen->say(p.row, p.col, p.text, bar ? bar_ : standard_);
  if (bar) ctx_.screen->setCursor(p.row, p.col);
}

int LightBarMenu::byLetter(int k) const {
  if (k < 32 || k > 255 || k == 127) return 0;
  // Matching ignores case and leading blanks, and the first prompt that matches wins.
  const int want = std::toupper(k);
  for (size_t i = 0; i < prompts_.size(); ++i) {
    const std::string& t = prompts_[i].text;
    const size_t first = t.find_first_not_of(' ');
    if (first != std::string::npos && std::toupper(static_cast<unsigned char>(t[first])) == want)
      return int(i) + 1;
  }
  return 0;
}

int LightBarMenu::run(int start) {
  const int n = int(prompts_.size());
  if (n == 0) return 0;
  // A start outside 1..n begins on the first prompt.
  int cur = (start >= 1 && start <= n) ? start : 1;
  int chosen = 0;
  draw(size_t(cur - 1), true);
  for (;;) {
    const int k = ctx_.keys->wait();
    int next = cur;
    if (k == key::Esc) {
      chosen = 0;
      break;
    } else if (k == key::Enter) {
      chosen = cur;
      break;
    } else if (k == key::Up || k == key::Left) {
      next = cur > 1 ? cur - 1 : 1;
    } else if (k == key::Down || k == key::Right) {
      next = cur < n ? cur + 1 : n;
    } else if (k == key::Home) {
      next = 1;
    } else if (k == key::End) {
      next = n;
    } else if (int l = byLetter(k)) {
      // A letter match moves the bar and chooses at once, so the loop ends after redrawing.
      next = chosen = l;
    }
    if (next != cur) {
      draw(size_t(cur - 1), false);
      draw(size_t(next - 1), true);
      cur = next;
    }
    if (chosen) break;
  }
  prompts_.clear();
  return chosen;
}

}  // namespace pos
