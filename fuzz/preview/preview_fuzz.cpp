// Arbitrary bytes as a printer stream, read by the preview in pieces of
// sizes the input chooses, on a small sheet the input sizes too, then drawn.
// Pieces must read as the whole stream does, and every page stays bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/dot_font.h"
#include "preview/escp_interpreter.h"
#include "preview/page_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pos::preview;
  if (size < 3) return 0;
  // Byte 0: the largest piece; bytes 1 and 2: the sheet, kept small so the
  // drawing stays quick.
  const size_t piece = size_t(data[0] % 32) + 1;
  Paper paper;
  paper.lineWidth = kCharacterWidth * (1 + data[1] % 8);
  paper.pageLength = 1 + data[2];
  const uint8_t* s = data + 3;
  const size_t n = size - 3;
  static const DotFont font = DotFont::boxes();
  EscpInterpreter::Limits limits;
  limits.pages = 4;
  limits.listed = 8;

  EscpInterpreter whole(font, paper, limits);
  whole.feed(s, n);
  whole.finish();
  EscpInterpreter pieces(font, paper, limits);
  for (size_t i = 0, k = 0; i < n; ++k) {
    const size_t len = std::min(n - i, 1 + (k * 7 + s[i]) % piece);
    pieces.feed(s + i, len);
    i += len;
  }
  pieces.finish();

  const Printout& a = whole.printout();
  const Printout& b = pieces.printout();
  if (a.pages.empty() || a.pages.size() > limits.pages || a.skipped.size() > limits.listed)
    __builtin_trap();
  if (a.pages.size() != b.pages.size() || a.skippedCount != b.skippedCount || a.cut != b.cut)
    __builtin_trap();
  for (size_t i = 0; i < a.pages.size(); ++i)
    if (a.pages[i].dots() != b.pages[i].dots()) __builtin_trap();
  for (size_t i = 0; i < a.skipped.size(); ++i)
    if (a.skipped[i].offset != b.skipped[i].offset || a.skipped[i].what != b.skipped[i].what)
      __builtin_trap();

  RasterOptions o;
  o.scale = 1;
  PageRaster raster(a, paper, o);
  if (raster.width() <= 0 || raster.height() <= 0) __builtin_trap();
  unsigned ink = 0;
  for (int y = 0; y < raster.height(); ++y) ink += raster.nextRow()[raster.width() / 2];
  return int(ink & 0);
}
