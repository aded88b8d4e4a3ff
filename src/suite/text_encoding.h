#pragma once
// Text between the tables (code page 437 bytes) and the terminal: under a
// UTF-8 locale bytes from 0x80 up are shown as the characters they stand for
// and text typed in UTF-8 is taken as code page 437; under other locales, or
// raw, bytes pass as they are.
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// True when the locale of the environment (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// The program's own locale is left as it was.
bool environmentIsUtf8();

class TextCodec {
 public:
  explicit TextCodec(bool utf8) : utf8_(utf8) {}
  bool utf8() const { return utf8_; }
  // Stored bytes for the terminal: bytes below 0x80 as they are, the others
  // as UTF-8 characters (when utf8).
  std::string show(std::string_view stored) const;
  // Typed text for the tables: UTF-8 characters to their code page 437
  // bytes (when utf8); nullopt and `error` when a character has no such byte.
  // Bytes that are not UTF-8 pass as they are.
  std::optional<std::string> take(std::string_view typed, std::string* error) const;

 private:
  bool utf8_;
};

// Stored bytes as the code page 437 characters they stand for, in UTF-8,
// whatever the locale (for JSON).
std::string cp437ToUtf8(std::string_view stored);

}  // namespace pos
