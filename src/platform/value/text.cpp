/*
 * Byte-wise text helpers. Each builds a new string from a string_view, trims and pads with spaces
 * only, changes case for ASCII letters only, and compares byte for byte.
 */
#include "platform/value/text.h"

namespace pos {

std::string rtrim(std::string_view s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string ltrim(std::string_view s) {
  std::size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string() : std::string(s.substr(begin));
}

// Right side first, then left; an all-blank text ends up "" from rtrim.
std::string alltrim(std::string_view s) { return ltrim(rtrim(s)); }

std::string padRight(std::string_view s, int width, char fill) {
  if (width <= 0) return {};
  std::string out(s.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), fill);
  return out;
}

std::string padLeft(std::string_view s, int width, char fill) {
  if (width <= 0) return {};
  std::size_t w = static_cast<std::size_t>(width);
  // A text that is too long keeps its first width bytes, not its last, just as padRight does.
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), fill) + std::string(s);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool startsWith(std::string_view left, std::string_view right) {
  // substr clamps to the text's length, so a left that is shorter than right compares a shorter
  // string and is false.
  return left.substr(0, right.size()) == right;
}

std::string replicate(std::string_view s, int count) {
  std::string out;
  if (count <= 0) return out;
  // Reserving the exact final size up front means the loop never reallocates.
  out.reserve(s.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

}  // namespace pos
