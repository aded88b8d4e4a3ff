#pragma once
// The printer's character generator for the preview: 256 glyphs of code page
// 437, each a matrix of dots (rows top to bottom, bit 7 of a row byte the
// leftmost dot), as a 9-pin printer's draft font would fire its needles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pos::preview {

class DotFont {
 public:
  // The bitmap console font of the console-data package: code page 437 order, 8x9.
  static constexpr const char* kDefaultPath = "/usr/share/consolefonts/default8x9.psf.gz";

  // Loads a PSF (version 1 or 2, plain or gzip-compressed) font of at least
  // 256 glyphs and at most 8 dots wide. Fails with a message in *error.
  static std::optional<DotFont> load(const std::string& path, std::string* error);
  // A font whose every printable glyph is a hollow box, for a preview where no
  // font file is installed: the layout stays right, only the letters are lost.
  static DotFont boxes();
  // 256 glyphs of the given number of rows, one byte a row.
  static DotFont fromRows(int rows, std::vector<uint8_t> glyphs);

  int rows() const { return rows_; }
  // Row r (0 = top) of the glyph of byte c; bit 7 is the leftmost dot.
  uint8_t row(uint8_t c, int r) const { return glyphs_[size_t(c) * size_t(rows_) + size_t(r)]; }

 private:
  int rows_ = 9;
  std::vector<uint8_t> glyphs_;
};

}  // namespace pos::preview
