#pragma once
// Output that goes to the screen, the printer or both, as the switches say.
// Without a printer channel in the context, printer output is an RtError.
#include <string_view>

#include "platform/runtime/context.h"

namespace pos {

// Line output: to the screen unless its echo is off; also to the printer
// while printer output is on, a new line there being CR LF before the text.
void lineOutput(Context& ctx, std::string_view text);
// The same without the new line first.
void lineOutputSameLine(Context& ctx, std::string_view text);
// Positioned output: to the printer (moving there by the channel's rule)
// while the device is the printer, else to the screen.
void positionedOutput(Context& ctx, int row, int col, std::string_view text);

// The switches, each giving back its previous state.
bool setPrinterOutput(Context& ctx, bool on);
bool setScreenEcho(Context& ctx, bool on);
bool setDeviceToPrinter(Context& ctx, bool on);

}  // namespace pos
