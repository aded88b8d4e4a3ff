/*
 * Shows the prompt, waits for any key and returns its code; special keys outside 32..255 come back
 * without an echo.
 */
#include "console/key_prompt.h"

#include <string>

#include "platform/keys/keyboard.h"
#include "platform/screen/screen.h"

namespace pos {

int waitKeyPrompt(Context& ctx) {
  ctx.screen->lineOut("Press any key to continue...");
  const int k = ctx.keys->wait();
  if (k >= 32 && k <= 255) ctx.screen->lineOutSameLine(std::string(1, char(k)));
  return k;
}

}  // namespace pos
