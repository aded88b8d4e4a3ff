/*
 * Converts between stored code page 437 bytes and terminal text: show expands high bytes into
 * UTF-8 characters, take turns typed UTF-8 back into single bytes, and both pass bytes through
 * unchanged when the codec is not UTF-8.
 */
#include "suite/text_encoding.h"

#include <string>

#include "platform/screen/cp437.h"
#include "platform/screen/terminal_glyphs.h"

namespace pos {

bool environmentIsUtf8() { return localeIsUtf8(); }

// Each byte from 0x80 up becomes a multibyte character, so the result can be longer than the space
// reserved.
std::string cp437ToUtf8(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (unsigned char b : stored) {
    if (b < 0x80)
      out += char(b);
    else
      out += cp437::utf8(b);
  }
  return out;
}

std::string TextCodec::show(std::string_view stored) const {
  return utf8_ ? cp437ToUtf8(stored) : std::string(stored);
}

std::optional<std::string> TextCodec::take(std::string_view s, std::string* error) const {
  // Without UTF-8 nothing can fail, so error is left untouched.
  if (!utf8_) return std::string(s);
  return cp437::fromUtf8(s, error);
}

}  // namespace pos
