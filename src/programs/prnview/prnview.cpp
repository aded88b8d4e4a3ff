// prnview: shows what a 9-pin dot-matrix printer would put on paper for a
// stream of ESC/P bytes (a file the printer channel wrote), as a PNG.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "suite/standard_output.h"
#include "suite/version.h"
#include "platform/os/output_guard.h"
#include "preview/dot_font.h"
#include "preview/escp_interpreter.h"
#include "preview/page_raster.h"
#include "preview/png_output.h"

namespace {

const char* kHelp =
    "Usage: prnview [--scale N] [--font FILE] STREAM OUT.png\n"
    "       prnview --version\n"
    "  Renders the ESC/P byte stream in STREAM (- for standard input) as an\n"
    "  Epson-compatible 9-pin printer would print it on 8.5-inch continuous\n"
    "  paper, and writes the sheets, one under the other, to OUT.png (- for\n"
    "  standard output). The stream is read as far as the sheets drawn go.\n"
    "  --scale N    pixels per 1/240 inch across and per 1/216 inch down, 1 to 4\n"
    "               (default 2: 480 x 432 dots per inch)\n"
    "  --font FILE  a PSF console font of 256 code page 437 glyphs, at most 8\n"
    "               dots wide (default /usr/share/consolefonts/default8x9.psf.gz,\n"
    "               from Debian's console-data; without it letters print as boxes)\n"
    "  Sequences the printer model does not know are skipped and listed on\n"
    "  standard error. Exit status: 0 written, 1 a file could not be read or\n"
    "  written, 2 a usage error.\n";

int usage(const std::string& msg) {
  std::fprintf(stderr, "prnview: %s (try prnview --help)\n", msg.c_str());
  return 2;
}

// The stream as a file descriptor: standard input for "-", otherwise a
// regular file or a pipe (a folder or a device is no stream of a printout).
int openStream(const std::string& path) {
  if (path == "-") return 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "prnview: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return -1;
  }
  struct stat st;
  const char* why = nullptr;
  if (fstat(fd, &st) != 0)
    why = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    why = "a folder";
  else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode))
    why = "not a regular file";
  if (why) {
    std::fprintf(stderr, "prnview: cannot read %s: %s\n", path.c_str(), why);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads and interprets piece by piece, and stops once the last page that
// will be drawn is complete. False (said) on a read error.
bool readStream(int fd, const std::string& path, pos::preview::EscpInterpreter& in) {
  std::vector<uint8_t> buf(1 << 16);
  while (!in.full()) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::fprintf(stderr, "prnview: cannot read %s: %s\n",
                   path == "-" ? "standard input" : path.c_str(), std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    in.feed(buf.data(), size_t(n));
  }
  in.finish();
  return true;
}

}  // namespace

int main(int argc, char** argv) try {
  pos::checkStandardOutputAtExit("prnview");
  std::vector<std::string> a(argv + 1, argv + argc);
  if (!a.empty() && (a[0] == "--help" || a[0] == "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (!a.empty() && a[0] == "--version") {
    std::printf("prnview %s\n", pos::kVersion);
    return 0;
  }
  int scale = 2;
  std::string fontPath = pos::preview::DotFont::kDefaultPath;
  bool fontGiven = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--scale" || a[i] == "--font") {
      if (i + 1 >= a.size()) return usage(a[i] + " needs a value");
      const std::string v = a[++i];
      if (a[i - 1] == "--font") {
        fontPath = v;
        fontGiven = true;
        continue;
      }
      if (v.size() != 1 || v[0] < '1' || v[0] > '4') return usage("--scale takes 1, 2, 3 or 4");
      scale = v[0] - '0';
    } else if (a[i].size() > 1 && a[i][0] == '-') {
      return usage("unknown option " + a[i]);
    } else {
      files.push_back(a[i]);
    }
  }
  if (files.size() != 2) return usage("give a stream file and a PNG file");

  if (files[1] != "-") {
    if (const std::string why = pos::replaceRefusal(files[1]); !why.empty()) {
      std::fprintf(stderr, "prnview: %s is not written: %s\n", files[1].c_str(), why.c_str());
      return 1;
    }
  }
  // Every bad input is said before giving up.
  const int fd = openStream(files[0]);
  std::string err;
  auto font = pos::preview::DotFont::load(fontPath, &err);
  if (!font && fontGiven) std::fprintf(stderr, "prnview: %s\n", err.c_str());
  if (fd < 0 || (!font && fontGiven)) return 1;
  if (!font) {
    std::fprintf(stderr, "prnview: %s; letters print as boxes\n", err.c_str());
    font = pos::preview::DotFont::boxes();
  }

  // A quarter of a billion pixels at most, so a stream of many form feeds
  // cannot exhaust the memory: the sheets beyond are neither read nor drawn.
  const pos::preview::Paper paper;
  const double sheetPixels = (paper.lineWidth / 240.0 + 0.5) * 240 * scale *
                             (paper.pageLength / 216.0 + 0.5) * 216 * scale;
  constexpr size_t kListed = 50;
  pos::preview::EscpInterpreter::Limits limits;
  limits.pages = std::max<size_t>(1, size_t(256e6 / sheetPixels));
  limits.listed = kListed;
  pos::preview::EscpInterpreter in(*font, paper, limits);
  const bool read = readStream(fd, files[0], in);
  if (fd > 0) ::close(fd);
  if (!read) return 1;
  const auto& printout = in.printout();
  if (printout.cut)
    std::fprintf(stderr, "prnview: more than %zu pages; only the first %zu are drawn\n",
                 limits.pages, limits.pages);
  for (const auto& s : printout.skipped)
    std::fprintf(stderr, "prnview: byte %zu: skipped %s\n", s.offset, s.what.c_str());
  if (printout.skippedCount > printout.skipped.size())
    std::fprintf(stderr, "prnview: %zu more skipped\n",
                 printout.skippedCount - printout.skipped.size());

  pos::preview::RasterOptions ro;
  ro.scale = scale;
  pos::preview::PageRaster raster(printout, paper, ro);
  if (!pos::preview::writePng(raster, files[1], &err)) {
    std::fprintf(stderr, "prnview: %s\n", err.c_str());
    return 1;
  }
  return 0;
} catch (const std::exception& e) {
  // Every failure the commands foresee has its message; this is the rest.
  std::fprintf(stderr, "prnview: %s\n", e.what());
  return 1;
} catch (...) {
  std::fputs("prnview: unknown failure\n", stderr);
  return 1;
}
