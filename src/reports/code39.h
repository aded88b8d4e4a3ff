#pragma once
// Code 39 as the suite's 9-pin printers draw it: every character is nine
// elements (bar, space, … , bar), three of them wide, turned into graphics
// columns of 1/120 inch: a narrow bar 1 column, a wide bar 3, a narrow space
// 2, a wide space 4, so a character is 19 columns, then a gap of 2.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pos::code39 {

constexpr int kPatternColumns = 19;
constexpr int kGapColumns = 2;
constexpr int kCharacterColumns = kPatternColumns + kGapColumns;  // 21
constexpr uint8_t kBar = 0xFF;                                    // all eight needles of the band
constexpr uint8_t kSpace = 0x00;

// The 44 characters of the set, in the standard's order.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";

// Elements of c left to right, 'W' wide and 'N' narrow; nullopt outside the set.
std::optional<std::string_view> elements(char c);

using Pattern = std::array<uint8_t, kPatternColumns>;

// The 19 columns of c. A character outside the set prints as one solid bar of
// 19 columns: far wider than any element a reader accepts, so a symbol holding
// it does not scan at all rather than scanning as some other text.
Pattern pattern(char c);

}  // namespace pos::code39
