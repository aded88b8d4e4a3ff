#include "preview/png_output.h"

#include <png.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace pos::preview {

namespace {

struct FileCloser {
  // Standard output is flushed and checked here; main closes it.
  void operator()(FILE* f) const {
    if (f != stdout) std::fclose(f);
  }
};

void onPngError(png_structp png, png_const_charp msg) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = msg;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// A device or pipe as it is; a file made new, never through a link.
[[gnu::noinline]] FILE* openTarget(const std::string& target, bool direct) {
  const int fd = ::open(target.c_str(),
                        direct ? O_WRONLY | O_NOCTTY | O_CLOEXEC
                               : O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

// Rows come from `next` between libpng's calls, so its longjmp on an error
// never crosses the frames that draw them.
bool writeRows(int width, int height, double dpiX, double dpiY,
               const std::function<const uint8_t*()>& next, const std::string& path,
               std::string* error) {
  // A file is written beside its place and renamed at the end, so a failure
  // leaves an earlier picture as it was; a device or pipe is written directly.
  const bool toStdout = path == "-";
  const std::string name = toStdout ? "standard output" : path;
  struct stat st;
  const bool direct = toStdout || (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode));
  // The new name is the program's own: made new, never through a link.
  const std::string target =
      direct ? path : path + "." + std::to_string(::getpid()) + ".partial";
  std::unique_ptr<FILE, FileCloser> f(toStdout ? stdout : openTarget(target, direct));
  if (!f) {
    *error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  std::string pngError;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory for the PNG writer";
    return false;
  }
  // libpng reports errors by longjmp: nothing with a destructor lives between here and the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "cannot write " + name + ": " + pngError;
    f.reset();
    if (!direct) std::remove(target.c_str());
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, png_uint_32(std::lround(dpiX / 0.0254)),
               png_uint_32(std::lround(dpiY / 0.0254)), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, next());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  const bool written = std::fflush(f.get()) == 0 && !std::ferror(f.get());
  const int err = errno;
  f.reset();
  if (!written || (!direct && std::rename(target.c_str(), path.c_str()) != 0)) {
    *error = "cannot write " + name + ": " + std::strerror(written ? errno : err);
    if (!direct) std::remove(target.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool writePng(const GrayImage& img, const std::string& path, std::string* error) {
  int y = 0;
  return writeRows(
      img.width, img.height, img.dpiX, img.dpiY,
      [&] { return &img.pixels[size_t(y++) * size_t(img.width)]; }, path, error);
}

bool writePng(PageRaster& raster, const std::string& path, std::string* error) {
  return writeRows(
      raster.width(), raster.height(), raster.dpiX(), raster.dpiY(),
      [&] { return raster.nextRow(); }, path, error);
}

}  // namespace pos::preview
