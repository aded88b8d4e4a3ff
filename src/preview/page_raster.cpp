#include "preview/page_raster.h"

#include <algorithm>
#include <cmath>

namespace pos::preview {

namespace {

constexpr double kMargin = 0.25;  // inch of white paper around the printable area
constexpr int kSubrows = 4;       // samples down each pixel row; across, coverage is exact

}  // namespace

// Each dot is an ellipse in pixels (the two axes have different resolutions).
// A pixel's darkness is the share of it that ink covers: across a row the
// union of the dots' chords is measured exactly, down it is sampled, so the
// edges of bars keep their sub-pixel position for a scanner to find.
GrayImage rasterize(const Printout& p, const Paper& paper, const RasterOptions& o) {
  GrayImage img;
  const int scale = std::max(1, o.scale);
  img.dpiX = double(kUnitsPerInchX * scale);
  img.dpiY = double(kUnitsPerInchY * scale);
  const double rx = o.dotDiameter / 2 * img.dpiX, ry = o.dotDiameter / 2 * img.dpiY;
  const int marginX = int(std::lround(kMargin * img.dpiX)),
            marginY = int(std::lround(kMargin * img.dpiY));
  img.width = int(std::lround(double(paper.lineWidth) * scale + 2 * marginX));
  const int sheet = paper.pageLength * scale + 2 * marginY;

  std::vector<std::vector<Dot>> pages;
  int lastBottom = 0;
  for (const auto& pg : p.pages) {
    auto d = pg.dots;
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
    if (&pg == &p.pages.back() && !d.empty()) lastBottom = d.back().y;
    pages.push_back(std::move(d));
  }
  const int lastHeight =
      std::min(sheet, std::max(int(img.dpiY), marginY + lastBottom * scale + int(img.dpiY / 2)));
  img.height = sheet * int(pages.size() - 1) + lastHeight;
  img.pixels.assign(size_t(img.width) * size_t(img.height), 255);

  std::vector<double> cover(size_t(img.width));
  std::vector<std::pair<double, double>> chords;
  for (size_t pi = 0; pi < pages.size(); ++pi) {
    const auto& dots = pages[pi];
    const int top = sheet * int(pi);
    const int rowsHere = pi + 1 == pages.size() ? lastHeight : sheet;
    if (pi + 1 < pages.size())  // the perforation
      for (int x = 0; x < img.width; x += 8)
        for (int k = 0; k < 4 && x + k < img.width; ++k)
          img.pixels[size_t(top + sheet - 1) * size_t(img.width) + size_t(x + k)] = 190;
    size_t lo = 0;
    for (int py = 0; py < rowsHere; ++py) {
      std::fill(cover.begin(), cover.end(), 0.0);
      bool any = false;
      for (int sr = 0; sr < kSubrows; ++sr) {
        const double ys = py + (sr + 0.5) / kSubrows;  // pixels from the sheet's top
        auto centreY = [&](const Dot& d) { return marginY + (d.y + 0.5) * scale; };
        while (lo < dots.size() && centreY(dots[lo]) < ys - ry) ++lo;
        chords.clear();
        for (size_t k = lo; k < dots.size() && centreY(dots[k]) <= ys + ry; ++k) {
          const double t = (ys - centreY(dots[k])) / ry;
          if (t * t >= 1) continue;
          const double half = rx * std::sqrt(1 - t * t);
          const double cx = marginX + (dots[k].x + 0.5) * scale;
          chords.emplace_back(cx - half, cx + half);
        }
        if (chords.empty()) continue;
        any = true;
        std::sort(chords.begin(), chords.end());
        double a = chords[0].first, b = chords[0].second;
        auto add = [&](double from, double to) {
          from = std::max(from, 0.0);
          to = std::min(to, double(img.width));
          for (int x = int(from); x < to; ++x)
            cover[size_t(x)] += std::min(to, x + 1.0) - std::max(from, double(x));
        };
        for (size_t k = 1; k < chords.size(); ++k) {
          if (chords[k].first > b) {
            add(a, b);
            a = chords[k].first;
          }
          b = std::max(b, chords[k].second);
        }
        add(a, b);
      }
      if (!any) continue;
      uint8_t* row = &img.pixels[size_t(top + py) * size_t(img.width)];
      for (int x = 0; x < img.width; ++x) {
        const double ink = std::min(1.0, cover[size_t(x)] / kSubrows);
        row[x] = uint8_t(std::lround(255 * (1 - ink)));
      }
    }
  }
  return img;
}

}  // namespace pos::preview
