// Colour strings: "fg/bg[,fg/bg[,...]]", the first pair the standard colour,
// the second the enhanced one; further pairs are accepted and ignored.
//
// A side is empty (black), a number 0-15, or colour letters in either case
// that add up their bits in PC order: b 1, g 2, r 4, so bg 3, rb 5, gr 6 and
// w 7; n is 0. `+` anywhere in a pair brightens the foreground, `*` makes it
// blink. A background of 8-15 is a colour of its own (8 dark grey), held in
// the attribute's high four bits; blinking is kept apart from the attribute.
// Monochrome letters: u underline (blue, which a monochrome adapter shows
// underlined), i inverse (black on white), x blank (foreground = background).
#include <cctype>

#include "platform/screen/screen.h"

namespace pos {
namespace {

constexpr uint8_t kDefaultStandard = 0x07;
constexpr uint8_t kDefaultEnhanced = 0x70;

struct Side {
  int colour = 0;
  bool inverse = false;
  bool blank = false;
};

bool parseSide(std::string_view s, Side& side) {
  int digits = 0, letters = 0, number = 0;
  for (char c : s) {
    if (c == ' ' || c == '+' || c == '*') continue;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      number = number * 10 + (c - '0');
      if (++digits > 2 || number > 15) return false;
      continue;
    }
    ++letters;
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'n':
        break;
      case 'b':
        side.colour |= 1;
        break;
      case 'g':
        side.colour |= 2;
        break;
      case 'r':
        side.colour |= 4;
        break;
      case 'w':
        side.colour |= 7;
        break;
      case 'u':
        side.colour |= 1;
        break;
      case 'i':
        side.inverse = true;
        break;
      case 'x':
        side.blank = true;
        break;
      default:
        return false;
    }
  }
  if (digits && letters) return false;
  if (digits) side.colour = number;
  return true;
}

bool parsePair(std::string_view pair, uint8_t& attr, bool& blink) {
  const size_t slash = pair.find('/');
  if (slash != std::string_view::npos && pair.find('/', slash + 1) != std::string_view::npos)
    return false;
  Side fg, bg;
  if (!parseSide(pair.substr(0, slash), fg)) return false;
  if (slash != std::string_view::npos && !parseSide(pair.substr(slash + 1), bg)) return false;

  int f = fg.colour, b = bg.colour;
  if (fg.inverse || bg.inverse) f = 0, b = 7;
  if (pair.find('+') != std::string_view::npos) f |= 8;
  if (fg.blank || bg.blank) f = b & 7;
  attr = static_cast<uint8_t>((b << 4) | f);
  blink = pair.find('*') != std::string_view::npos;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool parseColor(std::string_view colorString, uint8_t& standard, uint8_t& enhanced,
                bool* standardBlink, bool* enhancedBlink) {
  standard = kDefaultStandard;
  enhanced = kDefaultEnhanced;
  bool blinks[2] = {false, false};
  bool ok = true;
  uint8_t* targets[] = {&standard, &enhanced};
  for (int t = 0; t < 2; ++t) {
    const size_t comma = colorString.find(',');
    std::string_view part = trimmed(colorString.substr(0, comma));
    if (!part.empty()) {
      uint8_t attr = 0;
      bool blink = false;
      if (parsePair(part, attr, blink))
        *targets[t] = attr, blinks[t] = blink;
      else
        ok = false;
    }
    if (comma == std::string_view::npos) break;
    colorString.remove_prefix(comma + 1);
  }
  if (standardBlink) *standardBlink = blinks[0];
  if (enhancedBlink) *enhancedBlink = blinks[1];
  return ok;
}

}  // namespace pos
