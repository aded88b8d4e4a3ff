/*
 * Turns printer bytes into a grey PNG preview. A path other than "-" is first put to
 * replaceRefusal, and any refusal it returns ends the call. The bytes are interpreted with the dot
 * font and rasterized on default Paper at options.scale. A write failure is returned with its
 * message and the path.
 */
#include <posconsole/preview.h>

#include <cstdint>
#include <vector>

#include "platform/os/output_guard.h"
#include "preview/dot_font.h"
#include "preview/escp_interpreter.h"
#include "preview/page_raster.h"
#include "preview/png_output.h"

namespace pos::preview {

Status writePreviewPng(std::string_view printerBytes, const std::string& pngPath,
                       const PreviewOptions& options) {
  if (pngPath != "-") {
    if (std::string refused = replaceRefusal(pngPath); !refused.empty())
      return Status::failure(ErrorKind::Other, "not written: " + refused, pngPath);
  }
  std::string why;
  auto font = DotFont::load(DotFont::kDefaultPath, &why);
  // A font that cannot be loaded is not a failure: the preview is drawn with box glyphs, and the
  // load message left in why is cleared before the write.
  if (!font) font = DotFont::boxes();
  const std::vector<uint8_t> stream(printerBytes.begin(), printerBytes.end());
  RasterOptions ro;
  ro.scale = options.scale;
  why.clear();
  if (!writePng(rasterize(interpret(stream, *font), Paper{}, ro), pngPath, &why))
    return Status::failure(ErrorKind::Other, why, pngPath);
  return {};
}

}  // namespace pos::preview
