#include "preview/page_raster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "preview/png_output.h"

namespace pos::preview {
namespace {

// Ink across one pixel row, in pixels: white 0, black 1 a pixel.
double inkAcross(const GrayImage& img, int y, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = img.width;
  double ink = 0;
  for (int x = x0; x < x1; ++x) ink += (255 - img.at(x, y)) / 255.0;
  return ink;
}

// The widest row of a band: the one through the dots' centres.
double widestInk(const GrayImage& img) {
  double best = 0;
  for (int y = 0; y < img.height; ++y) best = std::max(best, inkAcross(img, y));
  return best;
}

Printout graphics(const std::vector<uint8_t>& columns) {
  Printout p;
  p.pages.emplace_back(Paper{}.lineWidth, Paper{}.pageLength + 24);
  for (size_t c = 0; c < columns.size(); ++c)
    for (int n = 0; n < 8; ++n)
      if (columns[c] & (0x80 >> n))
        p.pages[0].strike(int(c) * kGraphicsColumn, n * kNeedlePitch);
  return p;
}

TEST(PageRaster, SheetSizeAndResolution) {
  Printout p;
  p.pages.resize(2, Page(Paper{}.lineWidth, Paper{}.pageLength + 24));
  p.pages[1].strike(0, 216);
  for (int scale : {1, 2}) {
    RasterOptions o;
    o.scale = scale;
    const auto img = rasterize(p, {}, o);
    EXPECT_EQ(img.dpiX, 240.0 * scale);
    EXPECT_EQ(img.dpiY, 216.0 * scale);
    EXPECT_EQ(img.width, int(8.5 * img.dpiX));
    // A full first sheet of 11.5 inches, then the second down to half an inch below its dot.
    EXPECT_EQ(img.height,
              int(11.5 * img.dpiY) + int(0.25 * img.dpiY + (216 * scale) + img.dpiY / 2));
  }
}

// Bars of 1 and 3 columns and spaces of 2 and 4 keep their widths as the
// needles print them: ink of one dot (1/72 inch) wider than the column run
// less one column, spaces that much narrower.
TEST(PageRaster, BarAndSpaceWidthsFollowTheDotSize) {
  const auto img = rasterize(graphics({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF}));
  const double perColumn = img.dpiX / 120, dot = img.dpiX / 72;
  const int y = int(0.25 * img.dpiY + 1);  // through the top needle's dots
  const double expected = (1 - 1) * perColumn + dot + (3 - 1) * perColumn + dot + dot;
  EXPECT_NEAR(widestInk(img), expected, 0.03 * expected);
  // Dark where the needles struck, white between the wide gap's dots.
  const int left = int(0.25 * img.dpiX);
  EXPECT_LT(img.at(left + int(0.5 * perColumn), y), 40);
  EXPECT_EQ(img.at(left + int(8 * perColumn), y), 255);
  EXPECT_EQ(inkAcross(img, int(0.25 * img.dpiY) - 3 * 2), 0.0);  // above the band
}

TEST(PageRaster, OnePrintedColumnIsOneNeedleWideAndABandOneNinthTall) {
  const auto img = rasterize(graphics({0xFF}));
  const int left = int(0.25 * img.dpiX);
  int inked = 0;
  for (int y = 0; y < img.height; ++y)
    if (inkAcross(img, y, left - 10, left + 10) > 0.5) ++inked;
  // Eight needles 1/72 inch apart, the last dot 1/72 inch tall: 8/72 inch, give or take its
  // rounding.
  EXPECT_NEAR(inked, 8.0 / 72 * img.dpiY, 3);
  EXPECT_NEAR(widestInk(img), 1.0 / 72 * img.dpiX, 0.03 * img.dpiX / 72);
}

TEST(PngOutput, WritesAGreyPngWithItsSizeAndResolution) {
  char tmpl[] = "/tmp/pospngXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const auto img = rasterize(graphics({0xFF, 0, 0xFF}));
  std::string err;
  ASSERT_TRUE(writePng(img, dir + "/a.png", &err)) << err;
  std::ifstream in(dir + "/a.png", std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  ASSERT_GT(b.size(), 33u);
  const uint8_t sig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_TRUE(std::equal(sig, sig + 8, b.begin()));
  auto be32 = [&](size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
  };
  EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
  EXPECT_EQ(be32(16), uint32_t(img.width));
  EXPECT_EQ(be32(20), uint32_t(img.height));
  EXPECT_EQ(b[24], 8);  // bit depth
  EXPECT_EQ(b[25], 0);  // grey
  const std::string all(b.begin(), b.end());
  const auto phys = all.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  EXPECT_EQ(be32(phys + 4), uint32_t(std::lround(480 / 0.0254)));
  EXPECT_EQ(be32(phys + 8), uint32_t(std::lround(432 / 0.0254)));

  EXPECT_FALSE(writePng(img, dir + "/no/such/folder/a.png", &err));
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pos::preview
