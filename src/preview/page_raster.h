#pragma once
// Turns struck dots into a grey picture of the paper: white sheets of 8.5
// inches (a quarter inch on each side of the 8-inch line), one under the
// other with a grey perforation line between them; the last sheet ends half
// an inch below its lowest dot.
#include <cstdint>
#include <utility>
#include <vector>

#include "preview/escp_interpreter.h"

namespace pos::preview {

struct GrayImage {
  int width = 0, height = 0;
  double dpiX = 0, dpiY = 0;
  std::vector<uint8_t> pixels;  // row by row, 0 black, 255 white
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct RasterOptions {
  int scale = 2;                    // pixels per 1/240 inch across, per 1/216 inch down
  double dotDiameter = 1.0 / 72.0;  // inch: a 9-pin needle's dot, as wide as the needle pitch
};

// The picture one row at a time, top to bottom, so that only a row is ever
// held: the printout must outlive it.
class PageRaster {
 public:
  PageRaster(const Printout& p, const Paper& paper = {}, const RasterOptions& o = {});
  int width() const { return width_; }
  int height() const { return height_; }
  double dpiX() const { return dpiX_; }
  double dpiY() const { return dpiY_; }
  // The next row (width() bytes), valid until the next call.
  const uint8_t* nextRow();

 private:
  void ink(const Page& page, int py);

  const Printout& printout_;
  int scale_;
  double dpiX_, dpiY_, rx_, ry_;
  int marginX_, marginY_;
  int width_ = 0, height_ = 0, sheet_ = 0, lastHeight_ = 0;
  int next_ = 0;
  std::vector<uint8_t> row_;
  std::vector<double> cover_;
  std::vector<std::pair<double, double>> chords_;
};

// The whole picture at once.
GrayImage rasterize(const Printout& p, const Paper& paper = {}, const RasterOptions& o = {});

}  // namespace pos::preview
