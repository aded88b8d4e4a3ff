#pragma once
// What the terminal named by TERM can show, read from its terminfo entry
// ("colors"), or guessed from the name when there is no entry.
#include <string_view>

#include "platform/screen/ansi_writer.h"

namespace pos {

// The number of colours of a terminal type: terminfo's "colors", or a guess
// from the name; 0 for a terminal without colour.
int terminalColorCount(std::string_view term);
// The writer mode for a terminal type: 16 colours and more, 8, or none.
ColorMode colorModeFor(std::string_view term);
// Answers the colour-display test for the terminal the program runs in
// (TERM): false without colour capability or with fewer than 8 colours.
bool terminalHasColor();

}  // namespace pos
