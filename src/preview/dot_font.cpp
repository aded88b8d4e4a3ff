#include "preview/dot_font.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace pos::preview {

namespace {

// A PSF font of 512 glyphs of 32 rows with its Unicode table is some 20 KB;
// anything past this is no console font, and reading stops there.
constexpr size_t kMaxFontBytes = 1 << 20;

// gzread reads plain files as they are, so one reader serves both. Only a
// regular file is read: a device such as /dev/zero would never end.
std::optional<std::vector<uint8_t>> readAll(const std::string& path, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *error = "cannot read font " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "cannot read font " + path + ": " +
             (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
    return std::nullopt;
  }
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read font " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0 && out.size() <= kMaxFontBytes)
    out.insert(out.end(), buf, buf + n);
  const bool ok = n >= 0;
  gzclose(f);
  if (!ok) {
    *error = "cannot read font " + path + ": read error";
    return std::nullopt;
  }
  if (out.size() > kMaxFontBytes) {
    *error = path + " is not a PSF font (over " + std::to_string(kMaxFontBytes >> 10) + " KB)";
    return std::nullopt;
  }
  return out;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

}  // namespace

// PSF1: 36 04, mode, height; 256 (or 512) glyphs of one byte a row.
// PSF2: 72 B5 4A 86, then eight 32-bit words: version, header size, flags,
// glyph count, bytes per glyph, height, width.
std::optional<DotFont> DotFont::load(const std::string& path, std::string* error) {
  auto data = readAll(path, error);
  if (!data) return std::nullopt;
  const auto& b = *data;
  size_t offset = 0, height = 0, bytesPerGlyph = 0, count = 0, width = 8;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    offset = 4;
    height = b[3];
    bytesPerGlyph = height;
    count = (b[2] & 1) ? 512 : 256;
  } else if (b.size() >= 32 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) {
    offset = le32(b, 8);
    count = le32(b, 16);
    bytesPerGlyph = le32(b, 20);
    height = le32(b, 24);
    width = le32(b, 28);
  } else {
    *error = path + " is not a PSF font";
    return std::nullopt;
  }
  if (count < 256 || width == 0 || width > 8 || height == 0 || height > 32 ||
      bytesPerGlyph != height || offset + 256 * bytesPerGlyph > b.size()) {
    *error = path + ": unsupported PSF layout (need 256 glyphs, 8 dots wide, one byte a row)";
    return std::nullopt;
  }
  DotFont f;
  f.rows_ = int(height);
  f.glyphs_.assign(b.begin() + long(offset), b.begin() + long(offset + 256 * bytesPerGlyph));
  return f;
}

DotFont DotFont::fromRows(int rows, std::vector<uint8_t> glyphs) {
  DotFont f;
  f.rows_ = rows;
  f.glyphs_ = std::move(glyphs);
  f.glyphs_.resize(256 * size_t(rows));
  return f;
}

DotFont DotFont::boxes() {
  DotFont f;
  f.rows_ = 9;
  f.glyphs_.assign(256 * 9, 0);
  for (int c = 0; c < 256; ++c) {
    if (c == 0 || c == 0x20 || c == 0xFF) continue;
    uint8_t* g = &f.glyphs_[size_t(c) * 9];
    g[1] = g[7] = 0x7E;
    for (int r = 2; r < 7; ++r) g[r] = 0x42;
  }
  return f;
}

}  // namespace pos::preview
