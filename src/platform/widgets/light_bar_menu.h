#pragma once
// The light-bar menu: prompts at their own rows and columns, one of them
// under a bar that the keys move.
//
// prompt() shows a prompt at once in the standard colour of the current
// colour string. run() puts the bar (the enhanced colour; when the colour
// string gives no enhanced colour distinct from the standard one, the
// standard colour with foreground and background exchanged) on the start
// choice (1-based; 0 or out of range means the first) and waits:
//   Up or Left: previous prompt; Down or Right: next prompt; the bar stops at
//   the first and last prompt (no wrapping); Home/End: first/last prompt;
//   Enter takes the prompt under the bar;
//   a letter, either case, takes at once the first prompt whose first
//   non-blank character it is;
//   Esc gives 0; other keys are ignored.
// Every key comes through the keyboard's one wait (hot keys run there) and
// stays the keyboard's last key. The prompts stay on the screen, the chosen
// one under the bar, and are forgotten: the next menu starts empty.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/context.h"

namespace pos {

class LightBarMenu {
 public:
  explicit LightBarMenu(Context& ctx) : ctx_(ctx) {}

  void prompt(int row, int col, std::string_view text);
  size_t size() const { return prompts_.size(); }
  // The chosen prompt's number from 1, or 0 after Esc (or with no prompts).
  int run(int start = 1);

 private:
  struct Prompt {
    int row, col;
    std::string text;
  };
  void draw(size_t i, bool bar);
  int byLetter(int k) const;

  Context& ctx_;
  std::vector<Prompt> prompts_;
  uint8_t standard_ = 0x07, bar_ = 0x70;
};

// The attribute of the light bar under a colour string's attributes.
uint8_t lightBarAttr(uint8_t standard, uint8_t enhanced);

}  // namespace pos
