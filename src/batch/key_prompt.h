#pragma once
// The standard key prompt of line-mode output.
#include "platform/runtime/context.h"

namespace pos {

inline constexpr char kKeyPromptText[] = "Press any key to continue...";

// Line-mode output moves to the next line and writes the prompt; then a wait
// without limit for one key, echoed after the prompt when printable (32..255).
// With console output off neither prompt nor echo appears. Returns the key.
int waitKeyPrompt(Context& ctx);

}  // namespace pos
