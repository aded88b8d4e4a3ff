/*
 * Writes the standard key prompt, waits for one key, echoes it after the prompt when printable and
 * returns it.
 */
#include "batch/key_prompt.h"

#include <string>

#include "platform/keys/keyboard.h"
#include "platform/screen/screen.h"

namespace pos {

int waitKeyPrompt(Context& ctx) {
  ctx.screen->lineOut(kKeyPromptText);
  const int key = ctx.keys->wait();
  if (key >= 32 && key <= 255) ctx.screen->lineOutSameLine(std::string(1, char(key)));
  return key;
}

}  // namespace pos
