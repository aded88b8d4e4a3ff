#pragma once
#include <string>

#include "preview/page_raster.h"

namespace pos::preview {

// Writes an 8-bit grey PNG with its resolution recorded. Returns false with a
// message in *error when the file cannot be written.
bool writePng(const GrayImage& img, const std::string& path, std::string* error);

}  // namespace pos::preview
