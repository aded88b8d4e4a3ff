/*
 * Draws the standard message box. MESS pushes a screen layer, frames rows 21 to 23 and writes its
 * texts through SAYSPREAD. It then sounds the tone, waits for a key and pops the layer. SAYSPREAD
 * depends on sayClipped to cut off text that would start left of column 0.
 */
#include "console/message_box.h"

#include "console/layers.h"
#include "console/sound_routines.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"

namespace pos {

void sayClipped(Context& ctx, int row, int col, std::string_view text) {
  if (col < 0) {
    // Example: col -3 with "ABCDE" writes "DE" at column 0; a text of three bytes or fewer at col
    // -3 writes nothing.
    if (size_t(-col) >= text.size()) return;
    text.remove_prefix(size_t(-col));
    col = 0;
  }
  ctx.screen->say(row, col, text);
}

void SAYSPREAD(Context& ctx, std::string_view text) {
  ctx.screen->setCursorShape(0);
  // An 80-byte text gives floorDiv(-4, 2) = -2, so two bytes are cut off on the left.
  sayClipped(ctx, 22, floorDiv(76 - int(text.size()), 2), text);
}

std::string MESS(Context& ctx, const std::vector<std::string>& texts) {
  Screen& s = *ctx.screen;
  const std::string oldColor = s.color();
  s.setColor("/w");
  WOPEN(ctx, 21, 0, 23, 78);
  s.box(21, 0, 23, 78, kStandardFrame);
  if (ctx.settings.colorDisplay) s.setColor("R*/w");
  if (texts.empty()) {
    SAYSPREAD(ctx, "Press any key to continue ...");
  } else if (texts.size() <= 3) {
    for (const auto& t : texts) SAYSPREAD(ctx, t);
  }
  // playTone presents the screen before the tone, so the texts are visible while it sounds.
  SOUND(ctx);
  ctx.keys->wait();
  // Colour and cursor are put back here because WCLOSE restores screen cells only.
  s.setColor(oldColor);
  s.setCursorShape(3);
  WCLOSE(ctx);
  return {};
}

void registerMessageRoutines(Registry& r) {
  r.add("MESS", [](Context& c, const Args& a) -> Value {
    std::vector<std::string> texts;
    // Arguments that are not text become empty texts but still count, so four arguments of any
    // kind show no text at all.
    for (const auto& v : a) texts.push_back(v.isChar() ? v.str() : std::string());
    return MESS(c, texts);
  }, "MESS([text1 [, text2 [, text3]]]): message box, tone, wait for a key");
  r.add("SAYSPREAD", [](Context& c, const Args& a) -> Value {
    SAYSPREAD(c, arg(a, 0).strOr(""));
    return {};
  }, "SAYSPREAD(text): write text centred on row 22");
}

}  // namespace pos
