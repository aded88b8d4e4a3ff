#pragma once
// The bytes BARCODE sends to a 9-pin ESC/P printer for one text:
//
//   CR LF, ESC 3 2 (spacing 2/216 inch), CR LF, CR
//   h passes, h = 2 x height (height 0 counts as 1, a negative one as its size):
//     per character ESC L 21 0, its 19 pattern columns, 2 blank columns;
//     after every second pass ESC J 18 (feed 1/12 inch) and a blank; then CR
//   ESC 2 (spacing 1/6 inch), ESC E (emphasized, left on for the caller)
//   with the text: CR LF, the indent, the text in capitals
//
// Each band is struck twice, at the same height, before the paper moves; the
// barcode as a whole moves the paper height x 18/216 inch. No start or stop
// character is added and no length limit set: framing (*123*) and the width
// of the carriage are the caller's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pos {

constexpr int kBarcodeDefaultHeight = 8;

// The text as BARCODE encodes and prints it: ASCII letters in capitals.
std::string barcodeText(const std::string& text);

// One blank for every odd position 3..N of the text, except 15 and 25.
int barcodeIndent(size_t length);

// The whole stream; nullopt for an odd height, which sends nothing.
std::optional<std::vector<uint8_t>> barcodeBytes(const std::string& text, int height,
                                                 bool withText);

}  // namespace pos
