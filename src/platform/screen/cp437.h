#pragma once
// Code page 437 as a UTF-8 terminal shows it: the graphic reading of the
// whole byte range, 0x01-0x1F and 0x7F included (☺ … ▼, ⌂), because the
// screen draws arrows and frames with those bytes. 0x00 shows as a blank and
// 0xFF as a no-break space. Header-only so the key decoder can map typed
// characters back without linking the screen.
//
// Bytes that common tables read differently are pinned to one reading:
// E1 ß, E6 µ, ED φ, EE ε, F9 ∙, FA ·. The other readings (β, μ, ϕ, ∈) are
// still accepted from the keyboard.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos::cp437 {

// clang-format off
inline constexpr std::array<char32_t, 256> kToUnicode = {
    // 0x00
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7E are ASCII
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x2302,
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Every row above filled: a short initializer list would silently give zeros.
static_assert(kToUnicode[0x7F] == 0x2302 && kToUnicode[0xFF] == 0x00A0);

constexpr char32_t toUnicode(uint8_t byte) { return kToUnicode[byte]; }

// A glyph as UTF-8 bytes, ready to be written.
struct Utf8 {
  char bytes[4] = {};
  uint8_t size = 0;
  constexpr std::string_view view() const { return {bytes, size}; }
};

constexpr Utf8 encodeUtf8(char32_t c) {
  Utf8 u;
  if (c < 0x80) {
    u.bytes[0] = static_cast<char>(c);
    u.size = 1;
  } else if (c < 0x800) {
    u.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    u.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    u.size = 2;
  } else if (c < 0x10000) {
    u.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    u.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    u.size = 3;
  } else {
    u.bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    u.bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    u.bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    u.bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    u.size = 4;
  }
  return u;
}

inline constexpr std::array<Utf8, 256> kUtf8 = [] {
  std::array<Utf8, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = encodeUtf8(kToUnicode[i]);
  return t;
}();

constexpr std::string_view utf8(uint8_t byte) { return kUtf8[byte].view(); }

namespace detail {
struct Back {
  char32_t code;
  uint8_t byte;
};
// Readings of a byte that other tables use, accepted from typed input only.
inline constexpr Back kAlternatives[] = {
    {0x03B2, 0xE1},  // β
    {0x03BC, 0xE6},  // μ
    {0x03D5, 0xED},  // ϕ
    {0x2205, 0xED},  // ∅
    {0x00F8, 0xED},  // ø
    {0x2208, 0xEE},  // ∈
    {0x2211, 0xE4},  // ∑
    {0x2126, 0xEA},  // Ω (ohm sign)
};
// Sorted by code point; 0x00 is left out so a typed blank stays 0x20.
inline constexpr auto kBack = [] {
  constexpr size_t n = 255 + std::size(kAlternatives);
  std::array<Back, n> t{};
  size_t k = 0;
  for (int i = 1; i < 256; ++i) t[k++] = {kToUnicode[i], static_cast<uint8_t>(i)};
  for (const Back& b : kAlternatives) t[k++] = b;
  std::sort(t.begin(), t.end(), [](Back a, Back b) { return a.code < b.code; });
  return t;
}();
}  // namespace detail

// The byte of a typed character, or -1 when code page 437 has no form of it.
constexpr int fromUnicode(char32_t c) {
  const auto& t = detail::kBack;
  auto it = std::lower_bound(t.begin(), t.end(), c,
                             [](detail::Back b, char32_t v) { return b.code < v; });
  return it != t.end() && it->code == c ? it->byte : -1;
}

// Typed text to the bytes the tables store: UTF-8 characters become their
// code page 437 bytes; bytes that do not decode as UTF-8 pass as they are.
// A character without a code page 437 form gives nullopt and says which.
inline std::optional<std::string> fromUtf8(std::string_view s, std::string* error = nullptr) {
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
    if (!ok) {  // ASCII, or a byte that is no UTF-8
      out += char(b);
      ++i;
      continue;
    }
    const int byte = fromUnicode(c);
    if (byte < 0) {
      if (error) *error = "\"" + std::string(s.substr(i, size_t(len))) + "\" has no code page 437 form";
      return std::nullopt;
    }
    out += char(byte);
    i += size_t(len);
  }
  return out;
}

}  // namespace pos::cp437
