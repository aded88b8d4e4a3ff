#pragma once
// Byte-text helpers behind the suite's string functions. Texts are code page
// 437 bytes; "blank" means the space byte only, and case changes touch ASCII
// letters only (bytes from 0x80 stay as they are).
#include <string>
#include <string_view>

namespace pos {

std::string rtrim(std::string_view s);    // TRIM and RTRIM
std::string ltrim(std::string_view s);    // LTRIM
std::string alltrim(std::string_view s);  // ALLTRIM

// Pads with `fill` to exactly `width` bytes; a longer text keeps its first
// `width` bytes in both cases. A width below 0 gives "".
std::string padRight(std::string_view s, int width, char fill = ' ');
std::string padLeft(std::string_view s, int width, char fill = ' ');

std::string upper(std::string_view s);
std::string lower(std::string_view s);

// The "=" of texts: true when `left` begins with `right`, byte by byte and
// case-sensitive; an empty `right` always matches.
bool startsWith(std::string_view left, std::string_view right);

// `s` repeated `count` times; "" for a count of 0 or less.
std::string replicate(std::string_view s, int count);

}  // namespace pos
