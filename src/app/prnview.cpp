// prnview: shows what a 9-pin dot-matrix printer would put on paper for a
// stream of ESC/P bytes (a file the printer channel wrote), as a PNG.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "preview/dot_font.h"
#include "preview/escp_interpreter.h"
#include "preview/page_raster.h"
#include "preview/png_output.h"

namespace {

const char* kHelp =
    "Usage: prnview [--scale N] [--font FILE] STREAM OUT.png\n"
    "  Renders the ESC/P byte stream in STREAM (- for standard input) as an\n"
    "  Epson-compatible 9-pin printer would print it on 8.5-inch continuous\n"
    "  paper, and writes the sheets, one under the other, to OUT.png.\n"
    "  --scale N    pixels per 1/240 inch across and per 1/216 inch down, 1 to 4\n"
    "               (default 2: 480 x 432 dots per inch)\n"
    "  --font FILE  a PSF console font of 256 code page 437 glyphs, at most 8\n"
    "               dots wide (default /usr/share/consolefonts/default8x9.psf.gz,\n"
    "               from Debian's console-data; without it letters print as boxes)\n"
    "  Sequences the printer model does not know are skipped and listed on\n"
    "  standard error. Exit status: 0 written, 1 a file could not be read or\n"
    "  written, 2 a usage error.\n";

// Prints the message and returns status 2, so each caller can end main with return usage(...).
int usage(const std::string& msg) {
  std::fprintf(stderr, "prnview: %s (try prnview --help)\n", msg.c_str());
  return 2;
}

}  // namespace

// A function try block: an exception thrown anywhere in main's body ends up in the handlers at its
// end with status 1.
int main(int argc, char** argv) try {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (!a.empty() && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  int scale = 2;
  std::string fontPath = pos::preview::DotFont::kDefaultPath;
  bool fontGiven = false;
  std::vector<std::string> files;
  // Options and file names may be given in any order; a lone "-" is not an option but a file name
  // meaning standard input.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--scale" || a[i] == "--font") {
      if (i + 1 >= a.size()) return usage(a[i] + " needs a value");
      const std::string v = a[++i];
      // i has just been advanced past the value, so a[i - 1] is the option word.
      if (a[i - 1] == "--font") {
        fontPath = v;
        fontGiven = true;
        continue;
      }
      // Only one digit from 1 to 4 is accepted, so "02" or "5" is a usage error.
      if (v.size() != 1 || v[0] < '1' || v[0] > '4') return usage("--scale takes 1, 2, 3 or 4");
      scale = v[0] - '0';
    } else if (a[i].size() > 1 && a[i][0] == '-') {
      return usage("unknown option " + a[i]);
    } else {
      files.push_back(a[i]);
    }
  }
  if (files.size() != 2) return usage("give a stream file and a PNG file");

  std::vector<uint8_t> stream;
  if (files[0] == "-") {
    stream.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "prnview: cannot read %s\n", files[0].c_str());
      return 1;
    }
    stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string err;
  auto font = pos::preview::DotFont::load(fontPath, &err);
  // A font named with --font that cannot be loaded ends the run with status 1, while a missing
  // default font only warns and falls back to boxes.
  if (!font) {
    if (fontGiven) {
      std::fprintf(stderr, "prnview: %s\n", err.c_str());
      return 1;
    }
    std::fprintf(stderr, "prnview: %s; letters print as boxes\n", err.c_str());
    font = pos::preview::DotFont::boxes();
  }

  auto printout = pos::preview::interpret(stream, *font);
  // A quarter of a billion pixels at most, so a stream of many form feeds
  // cannot exhaust the memory: the sheets beyond are left out and said so.
  const pos::preview::Paper paper;
  // Each side reduces to (length + half a unit) times scale: the width is (lineWidth + 120) *
  // scale pixels and the height (pageLength + 108) * scale.
  const double sheetPixels = (paper.lineWidth / 240.0 + 0.5) * 240 * scale *
                             (paper.pageLength / 216.0 + 0.5) * 216 * scale;
  // Never fewer than one sheet, even when a single sheet is over the limit; with 4,000,000 pixels
  // a sheet, 256e6 / 4e6 allows 64 sheets.
  const size_t maxSheets = std::max<size_t>(1, size_t(256e6 / sheetPixels));
  if (printout.pages.size() > maxSheets) {
    std::fprintf(stderr, "prnview: %zu pages; only the first %zu are drawn\n",
                 printout.pages.size(), maxSheets);
    printout.pages.resize(maxSheets);
  }
  // At most 50 skipped sequences are listed, then a count of the rest.
  constexpr size_t kListed = 50;
  for (size_t i = 0; i < printout.skipped.size() && i < kListed; ++i)
    std::fprintf(stderr, "prnview: byte %zu: skipped %s\n", printout.skipped[i].offset,
                 printout.skipped[i].what.c_str());
  if (printout.skipped.size() > kListed)
    std::fprintf(stderr, "prnview: %zu more skipped\n", printout.skipped.size() - kListed);

  pos::preview::RasterOptions ro;
  ro.scale = scale;
  if (!pos::preview::writePng(pos::preview::rasterize(printout, {}, ro), files[1], &err)) {
    std::fprintf(stderr, "prnview: %s\n", err.c_str());
    return 1;
  }
  return 0;
} catch (const std::exception& e) {
  // Every failure the commands foresee has its message; this is the rest.
  std::fprintf(stderr, "prnview: %s\n", e.what());
  return 1;
} catch (...) {
  std::fputs("prnview: unknown failure\n", stderr);
  return 1;
}
