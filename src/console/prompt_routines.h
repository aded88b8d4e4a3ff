#pragma once
// Prompts and keys: the yes/no box OK, the masked entry ACCEPTAT, the key
// routines RKEY and LKEY and the cursor blink TURUN.
//
// Called from C++, OK and ACCEPTAT open their own variable frame for their
// private variables (AA; STRING and CHAR), as a call by name does.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Asks yes or no in a framed window on rows row..row+5, columns col..col+9
// (defaults: "Correct?" at 16, 51; only the first 8 characters are shown).
// It cannot be left without an answer: Esc starts the menu again on " No   ".
// Leaves the screen, the layer stack and the colour as they were; sounds
// 5000 Hz for a tick once for Yes, twice for No, after the window is gone.
bool OK(Context& ctx, std::string_view text = "Correct?", int row = 16, int col = 51);

// Masked entry of up to 10 characters (codes 32..126) after a prompt; each
// shows as "*". Backspace and Left delete; Enter and Esc return the text;
// other keys are ignored. The prompt and asterisks stay, the colour is kept.
std::string ACCEPTAT(Context& ctx, int row, int col, std::string_view prompt);

// Drop every pending key (also those typed but not yet read) and put
// Esc, Right, Enter (RKEY) or Esc, Left, Enter (LKEY) in their place.
void RKEY(Context& ctx);
void LKEY(Context& ctx);

// Hides the cursor for a moment (kTurunPauseUs, shown on the terminal) and
// leaves it a full block.
void TURUN(Context& ctx);
inline constexpr int64_t kTurunPauseUs = 10'000;

void registerPromptRoutines(Registry& r);

}  // namespace pos
