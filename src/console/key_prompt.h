#pragma once
// The standard key prompt: line-mode output moves to the next line and writes
// "Press any key to continue...", waits without limit, and echoes a printable
// key (32..255) after the prompt. With console line output switched off the
// prompt and the echo are not shown, but the wait happens.
#include "platform/runtime/context.h"

namespace pos {

int waitKeyPrompt(Context& ctx);

}  // namespace pos
