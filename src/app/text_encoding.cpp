/*
 * Converts text stored as code page 437 bytes to UTF-8 for display, and typed UTF-8 back to those
 * bytes, but only when the environment's locale uses UTF-8; otherwise bytes pass through unchanged
 * both ways. The flag in TextCodec, set from environmentIsUtf8, picks the path.
 */
#include "app/text_encoding.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/screen/cp437.h"

namespace pos {

bool environmentIsUtf8() {
  // Looked at, then put back: the engine's character classes stay those of
  // the "C" locale whatever the environment says.
  const char* was = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because the string setlocale returns may be overwritten by the next call to it.
  const std::string previous = was ? was : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* set = nl_langinfo(CODESET);
    utf8 = set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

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
  if (!utf8_) return std::string(s);
  return cp437::fromUtf8(s, error);
}

}  // namespace pos
