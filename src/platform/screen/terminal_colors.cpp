/*
 * Turns a TERM name into a colour count and a writer mode. The count is the terminfo entry's
 * colors when an entry exists, otherwise a guess from the name; an empty name or dumb counts as no
 * colour.
 */
#include "platform/screen/terminal_colors.h"

#include <cstdlib>
#include <string>

#include "platform/screen/terminfo.h"

namespace pos {
namespace {

int guessColors(std::string_view term) {
  if (term.find("256col") != std::string_view::npos) return 256;
  // Runs after the 256col test, so a name with both counts as 256.
  if (term.find("mono") != std::string_view::npos || term.ends_with("-m")) return 0;
  for (std::string_view family :
       {"xterm", "screen", "tmux", "rxvt", "linux", "konsole", "gnome", "vte", "alacritty", "kitty",
        "foot", "st-", "putty", "cygwin", "ansi"})
    if (term.substr(0, family.size()) == family) return 8;
  return term.find("color") != std::string_view::npos ? 8 : 0;
}

}  // namespace

int terminalColorCount(std::string_view term) {
  if (term.empty() || term == "dumb") return 0;
  const auto entry = terminfo::lookUp(term);
  if (!entry) return guessColors(term);
  // A negative count, as for a missing capability, means no colour.
  return entry->colors < 0 ? 0 : entry->colors;
}

ColorMode colorModeFor(std::string_view term) {
  const int n = terminalColorCount(term);
  // For example, 256 gives Colors16, 8 gives Colors8, and 0 or 2 gives Monochrome.
  return n >= 16 ? ColorMode::Colors16 : n >= 8 ? ColorMode::Colors8 : ColorMode::Monochrome;
}

bool terminalHasColor() {
  const char* term = std::getenv("TERM");
  return colorModeFor(term ? term : "") != ColorMode::Monochrome;
}

}  // namespace pos
