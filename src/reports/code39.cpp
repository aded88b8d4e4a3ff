/*
 * Maps a character to its nine wide/narrow elements by its position in kAlphabet, then expands
 * those elements into 19 graphics columns. Lookup and expansion are separate steps, so elements()
 * can be used on its own.
 */
#include "reports/code39.h"

namespace pos::code39 {

namespace {

// From the Code 39 standard: bars and spaces alternate, starting with a bar.
constexpr std::string_view kElements[] = {
    "NNNWWNWNN", "WNNWNNNNW", "NNWWNNNNW", "WNWWNNNNN", "NNNWWNNNW",  // 0-4
    "WNNWWNNNN", "NNWWWNNNN", "NNNWNNWNW", "WNNWNNWNN", "NNWWNNWNN",  // 5-9
    "WNNNNWNNW", "NNWNNWNNW", "WNWNNWNNN", "NNNNWWNNW", "WNNNWWNNN",  // A-E
    "NNWNWWNNN", "NNNNNWWNW", "WNNNNWWNN", "NNWNNWWNN", "NNNNWWWNN",  // F-J
    "WNNNNNNWW", "NNWNNNNWW", "WNWNNNNWN", "NNNNWNNWW", "WNNNWNNWN",  // K-O
    "NNWNWNNWN", "NNNNNNWWW", "WNNNNNWWN", "NNWNNNWWN", "NNNNWNWWN",  // P-T
    "WWNNNNNNW", "NWWNNNNNW", "WWWNNNNNN", "NWNNWNNNW", "WWNNWNNNN",  // U-Y
    "NWWNWNNNN", "NWNNNNWNW", "WWNNNNWNN", "NWWNNNWNN", "NWNNWNWNN",  // Z - . blank *
    "NWNWNWNNN", "NWNWNNNWN", "NWNNNWNWN", "NNNWNWNWN",               // $ / + %
};
// Ties the table's length to the alphabet, so adding a character to only one of them fails to
// compile.
static_assert(std::size(kElements) == kAlphabet.size());

}  // namespace

std::optional<std::string_view> elements(char c) {
  // The lookup is case-sensitive. Lowercase letters are not in kAlphabet, which is why barcodeText
  // capitalises the text first.
  const auto at = kAlphabet.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return kElements[at];
}

Pattern pattern(char c) {
  Pattern p;
  const auto e = elements(c);
  if (!e) {
    p.fill(kBar);
    return p;
  }
  size_t col = 0;
  // All narrow, the nine elements take 5×1 + 4×2 = 13 columns, and each wide element adds 2. The
  // columns therefore fill the 19-column array exactly only when an entry holds exactly three 'W'.
  for (size_t i = 0; i < 9; ++i) {
    const bool bar = i % 2 == 0, wide = (*e)[i] == 'W';
    const size_t width = bar ? (wide ? 3 : 1) : (wide ? 4 : 2);
    for (size_t k = 0; k < width; ++k) p[col++] = bar ? kBar : kSpace;
  }
  return p;
}

}  // namespace pos::code39
