/*
 * Checks colorModeFor, which picks sixteen colours, eight colours or monochrome for a TERM name,
 * judging by the terminfo entry and, when none exists, by a "-256color" or "-color" suffix. A
 * second test checks that terminalHasColor follows the TERM environment variable.
 */
#include "platform/screen/terminal_colors.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(TerminalColors, ModeFollowsTheTerminalType) {
  const struct {
    const char* term;
    ColorMode mode;
  } cases[] = {
      {"xterm-256color", ColorMode::Colors16},
      {"tmux-256color", ColorMode::Colors16},
      {"screen", ColorMode::Colors8},
      {"linux", ColorMode::Colors8},
      {"vt100", ColorMode::Monochrome},
      {"dumb", ColorMode::Monochrome},
      {"", ColorMode::Monochrome},
      // no terminfo entry: judged by the name
      {"madeup-256color", ColorMode::Colors16},
      {"madeup-color", ColorMode::Colors8},
      {"madeup", ColorMode::Monochrome},
  };
  for (const auto& c : cases) EXPECT_EQ(colorModeFor(c.term), c.mode) << c.term;
}

TEST(TerminalColors, ColourDisplayAnswerFollowsTerm) {
  // TERM is saved and put back afterwards, since setenv changes it for the whole test process.
  const char* old = getenv("TERM");
  const std::string saved = old ? old : "";
  setenv("TERM", "vt100", 1);
  EXPECT_FALSE(terminalHasColor());
  setenv("TERM", "xterm-256color", 1);
  EXPECT_TRUE(terminalHasColor());
  if (old)
    setenv("TERM", saved.c_str(), 1);
  else
    unsetenv("TERM");
}

}  // namespace
}  // namespace pos
