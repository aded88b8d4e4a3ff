#pragma once
// BARCODE(text, height, withText): a Code 39 barcode of the text, and the
// text under it, on the 9-pin printer through the open printer channel (see
// barcode_stream.h for the bytes). Printer output is on and screen echo off
// while it sends; both are then as the caller had them.
//
// - The channel's row and column counters follow every byte as the channel
//   counts them: the graphics and feeds inside ESC sequences move nothing, so
//   the counters stand three rows lower (the three CR LF), in the column after
//   the text; the paper itself has moved height/2 more lines than that (the
//   bands' 1/12-inch feeds), which positioning from the counters cannot see.
// - No channel open: an error for the general error handling ("The printer is
//   not open", Default goes on without printing); no byte reaches the screen.
// - An odd height (or one that is no whole number): the two-line message on a
//   cleared screen, then the program ends in order with status 1, the message
//   repeated on standard error after the terminal is restored.
#include <string>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

inline constexpr const char* kOddHeightMessage[2] = {
    "Need to enter a multiple of 2 for the height so paper can be",
    "reset to 1/6 lines per inch after barcode is printed."};

void BARCODE(Context& ctx, const std::string& text, double height, bool withText);

void registerBarcodeRoutines(Registry& r);

}  // namespace pos
