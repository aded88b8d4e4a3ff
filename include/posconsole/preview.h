#pragma once
/// @file
/// The print preview: what the printer channel wrote (ESC/P for a 9-pin
/// printer) drawn as the paper would show it, into a PNG file.
#include <string>
#include <string_view>

#include <posconsole/error.h>

/// The print preview, installed as its own component (libpng, zlib).
namespace pos::preview {

/// How the preview is drawn.
struct PreviewOptions {
  int scale = 2;  ///< pixels per 1/240 inch across, per 1/216 inch down
};

/// Draws `printerBytes` into the PNG at `pngPath` ("-" is standard
/// output). A table, an index or a file reached through a link at the
/// name is never replaced; such a name fails with the reason.
Status writePreviewPng(std::string_view printerBytes, const std::string& pngPath,
                       const PreviewOptions& options = {});

}  // namespace pos::preview
