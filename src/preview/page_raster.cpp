#include "preview/page_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace pos::preview {

namespace {

constexpr double kMargin = 0.25;  // inch of white paper around the printable area
constexpr int kSubrows = 4;       // samples down each pixel row; across, coverage is exact

}  // namespace

PageRaster::PageRaster(const Printout& p, const Paper& paper, const RasterOptions& o)
    : printout_(p), scale_(std::max(1, o.scale)) {
  dpiX_ = double(kUnitsPerInchX * scale_);
  dpiY_ = double(kUnitsPerInchY * scale_);
  rx_ = o.dotDiameter / 2 * dpiX_;
  ry_ = o.dotDiameter / 2 * dpiY_;
  marginX_ = int(std::lround(kMargin * dpiX_));
  marginY_ = int(std::lround(kMargin * dpiY_));
  width_ = int(std::lround(double(paper.lineWidth) * scale_ + 2 * marginX_));
  sheet_ = paper.pageLength * scale_ + 2 * marginY_;
  const int lastBottom = p.pages.empty() ? 0 : std::max(0, p.pages.back().lowest());
  lastHeight_ =
      std::min(sheet_, std::max(int(dpiY_), marginY_ + lastBottom * scale_ + int(dpiY_ / 2)));
  const int pages = std::max<int>(1, int(p.pages.size()));
  height_ = sheet_ * (pages - 1) + lastHeight_;
  row_.resize(size_t(width_));
  cover_.resize(size_t(width_));
}

const uint8_t* PageRaster::nextRow() {
  const int pi = next_ / sheet_, py = next_ % sheet_;
  ++next_;
  std::fill(row_.begin(), row_.end(), 255);
  if (size_t(pi + 1) < printout_.pages.size() && py == sheet_ - 1)  // the perforation
    for (int x = 0; x < width_; x += 8)
      for (int k = 0; k < 4 && x + k < width_; ++k) row_[size_t(x + k)] = 190;
  if (size_t(pi) < printout_.pages.size()) ink(printout_.pages[size_t(pi)], py);
  return row_.data();
}

// Each dot is an ellipse in pixels (the two axes have different resolutions).
// A pixel's darkness is the share of it that ink covers: across a row the
// union of the dots' chords is measured exactly, down it is sampled, so the
// edges of bars keep their sub-pixel position for a scanner to find.
void PageRaster::ink(const Page& page, int py) {
  std::fill(cover_.begin(), cover_.end(), 0.0);
  bool any = false;
  auto add = [&](double from, double to) {
    from = std::max(from, 0.0);
    to = std::min(to, double(width_));
    for (int x = int(from); x < to; ++x)
      cover_[size_t(x)] += std::min(to, x + 1.0) - std::max(from, double(x));
  };
  for (int sr = 0; sr < kSubrows; ++sr) {
    const double ys = py + (sr + 0.5) / kSubrows;  // pixels from the sheet's top
    // Dot rows whose centre, marginY + (y + 0.5) * scale, lies within ry of ys.
    const int first = std::max(0, int(std::ceil((ys - ry_ - marginY_) / scale_ - 0.5)));
    const int last = std::min(page.lowest(), int(std::floor((ys + ry_ - marginY_) / scale_ - 0.5)));
    chords_.clear();
    for (int y = first; y <= last; ++y) {
      const double t = (ys - (marginY_ + (y + 0.5) * scale_)) / ry_;
      if (t * t >= 1) continue;
      const double half = rx_ * std::sqrt(1 - t * t);
      const uint64_t* bits = page.row(y);
      for (size_t w = 0; w < page.wordsPerRow(); ++w)
        for (uint64_t b = bits[w]; b; b &= b - 1) {
          const int x = int(w * 64) + std::countr_zero(b);
          const double cx = marginX_ + (x + 0.5) * scale_;
          chords_.emplace_back(cx - half, cx + half);
        }
    }
    if (chords_.empty()) continue;
    any = true;
    std::sort(chords_.begin(), chords_.end());
    double a = chords_[0].first, b = chords_[0].second;
    for (size_t k = 1; k < chords_.size(); ++k) {
      if (chords_[k].first > b) {
        add(a, b);
        a = chords_[k].first;
      }
      b = std::max(b, chords_[k].second);
    }
    add(a, b);
  }
  if (!any) return;
  for (int x = 0; x < width_; ++x) {
    const double ink = std::min(1.0, cover_[size_t(x)] / kSubrows);
    row_[size_t(x)] = uint8_t(std::lround(255 * (1 - ink)));
  }
}

GrayImage rasterize(const Printout& p, const Paper& paper, const RasterOptions& o) {
  PageRaster raster(p, paper, o);
  GrayImage img;
  img.width = raster.width();
  img.height = raster.height();
  img.dpiX = raster.dpiX();
  img.dpiY = raster.dpiY();
  img.pixels.reserve(size_t(img.width) * size_t(img.height));
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = raster.nextRow();
    img.pixels.insert(img.pixels.end(), row, row + img.width);
  }
  return img;
}

}  // namespace pos::preview
