/*
 * Builds the printer byte stream for one barcode. barcodeText puts the text in capitals, and
 * barcodeBytes turns each character into a graphics band through the code39 column patterns and
 * repeats that band once per pass. barcodeIndent gives the number of blanks written before the
 * text line under the bars. Nothing in this file touches the printer.
 */
#include "reports/barcode_stream.h"

#include <cstdlib>

#include "reports/code39.h"

namespace pos {

std::string barcodeText(const std::string& text) {
  std::string up = text;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return up;
}

int barcodeIndent(size_t length) {
  int n = 0;
  // The count is the number of odd positions from 3 to length, leaving out 15 and 25. For length 7
  // the loop visits 3, 5 and 7, which gives 3. For length 15 it visits seven positions but skips
  // 15, which gives 6.
  for (size_t i = 3; i <= length; i += 2)
    if (i != 15 && i != 25) ++n;
  return n;
}

std::optional<std::vector<uint8_t>> barcodeBytes(const std::string& text, int height,
                                                 bool withText) {
  // This check runs first, so an odd height builds nothing. An even negative height passes because
  // -4 % 2 is 0, while -3 % 2 is -1 and is refused.
  if (height % 2 != 0) return std::nullopt;
  const std::string up = barcodeText(text);
  // Height 8 gives 16 passes, and height -4 gives 8. Height 0 would give none, so it is raised to
  // 2, the same as height 1 would give.
  int passes = std::abs(2 * height);
  if (passes == 0) passes = 2;

  std::vector<uint8_t> out = {0x0D, 0x0A, 0x1B, 0x33, 0x02, 0x0D, 0x0A, 0x0D};
  std::vector<uint8_t> band;
  // The band is built once from the capitalised text and then copied unchanged into every pass.
  for (char c : up) {
    const auto p = code39::pattern(c);
    band.insert(band.end(), {0x1B, 0x4C, code39::kCharacterColumns, 0x00});
    band.insert(band.end(), p.begin(), p.end());
    band.insert(band.end(), code39::kGapColumns, code39::kSpace);
  }
  for (int pass = 1; pass <= passes; ++pass) {
    out.insert(out.end(), band.begin(), band.end());
    // The feed comes only after even passes, so passes 1 and 2 strike the same band before the
    // paper moves.
    if (pass % 2 == 0) out.insert(out.end(), {0x1B, 0x4A, 0x12, 0x20});
    out.push_back(0x0D);
  }
  out.insert(out.end(), {0x1B, 0x32, 0x1B, 0x45});
  if (withText) {
    out.insert(out.end(), {0x0D, 0x0A});
    out.insert(out.end(), size_t(barcodeIndent(up.size())), 0x20);
    out.insert(out.end(), up.begin(), up.end());
  }
  return out;
}

}  // namespace pos
