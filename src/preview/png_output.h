#pragma once
#include <string>

#include "preview/page_raster.h"

namespace pos::preview {

// Writes an 8-bit grey PNG with its resolution recorded; "-" is standard
// output. Returns false with a message in *error when it cannot be written.
bool writePng(const GrayImage& img, const std::string& path, std::string* error);
// The same, a row at a time as the raster draws them.
bool writePng(PageRaster& raster, const std::string& path, std::string* error);

}  // namespace pos::preview
