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
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    char32_t c = len == 4 ? b & 0x07 : len == 3 ? b & 0x0F : b & 0x1F;
    bool ok = len > 1 && i + size_t(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cb = static_cast<unsigned char>(s[i + size_t(k)]);
      ok = (cb & 0xC0) == 0x80;
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {  // ASCII, or bytes that are no UTF-8: as they are
      out += char(b);
      ++i;
      continue;
    }
    const int byte = cp437::fromUnicode(c);
    if (byte < 0) {
      if (error)
        *error = "\"" + std::string(s.substr(i, size_t(len))) +
                 "\" has no code page 437 form";
      return std::nullopt;
    }
    out += char(byte);
    i += size_t(len);
  }
  return out;
}

}  // namespace pos
