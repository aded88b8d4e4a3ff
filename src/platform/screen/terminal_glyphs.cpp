/*
 * Builds the table that writes each code page 437 cell byte to a terminal whose locale is not
 * UTF-8. Each byte's Unicode code is looked up in kStands, which gives line-drawing letters and an
 * ASCII fallback. The first letter the terminal's acsc maps is written inside the alternate set;
 * otherwise the ASCII byte is used. glyphsForTerminal checks the locale, reads terminfo for TERM
 * and hands its strings to glyphTableFor.
 */
#include "platform/screen/terminal_glyphs.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/screen/cp437.h"
#include "platform/screen/terminfo.h"

namespace pos {
namespace {

// A character of code page 437 outside ASCII: the VT100 line-drawing
// letters that may stand for it, best first (the double-line letters
// A-I, R, Y are an extension few terminals list), and the nearest ASCII.
struct Stand {
  // Unicode code point of the cell's character; kStands is searched by it.
  char32_t code;
  // Letters tried in order; an empty string means the character is always written as ASCII.
  const char* lineDrawing;
  // Written when no letter is available on the terminal.
  char ascii;
};

// clang-format off
constexpr Stand kStands[] = {
    // single lines
    {0x2500, "q", '-'}, {0x2502, "x", '|'}, {0x250C, "l", '+'}, {0x2510, "k", '+'},
    {0x2514, "m", '+'}, {0x2518, "j", '+'}, {0x251C, "t", '+'}, {0x2524, "u", '+'},
    {0x252C, "w", '+'}, {0x2534, "v", '+'}, {0x253C, "n", '+'},
    // double and mixed lines: the double letter where the line is double
    // both ways, else the single line
    {0x2550, "Rq", '='}, {0x2551, "Yx", '|'},
    {0x2552, "l", '+'}, {0x2553, "l", '+'}, {0x2554, "Cl", '+'},
    {0x2555, "k", '+'}, {0x2556, "k", '+'}, {0x2557, "Bk", '+'},
    {0x2558, "m", '+'}, {0x2559, "m", '+'}, {0x255A, "Dm", '+'},
    {0x255B, "j", '+'}, {0x255C, "j", '+'}, {0x255D, "Aj", '+'},
    {0x255E, "t", '+'}, {0x255F, "t", '+'}, {0x2560, "Ft", '+'},
    {0x2561, "u", '+'}, {0x2562, "u", '+'}, {0x2563, "Gu", '+'},
    {0x2564, "w", '+'}, {0x2565, "w", '+'}, {0x2566, "Iw", '+'},
    {0x2567, "v", '+'}, {0x2568, "v", '+'}, {0x2569, "Hv", '+'},
    {0x256A, "n", '+'}, {0x256B, "n", '+'}, {0x256C, "En", '+'},
    {0x221F, "m", '+'},
    // shades and blocks
    {0x2591, "ha", '#'}, {0x2592, "a", '#'}, {0x2593, "a0", '#'}, {0x2588, "0", '#'},
    {0x2584, "0", '#'}, {0x258C, "0", '#'}, {0x2590, "0", '#'}, {0x2580, "0", '#'},
    {0x25A0, "0", '#'}, {0x25AC, "q", '-'},
    // arrows and symbols the line-drawing set has
    {0x2191, "-", '^'}, {0x2193, ".", 'v'}, {0x2192, "+", '>'}, {0x2190, ",", '<'},
    {0x25B2, "-", '^'}, {0x25BC, ".", 'v'}, {0x25BA, "+", '>'}, {0x25C4, ",", '<'},
    {0x00B7, "~", '.'}, {0x2219, "~", '.'}, {0x2022, "~", '*'}, {0x00B0, "f", 'o'},
    {0x00B1, "g", '+'}, {0x2264, "y", '<'}, {0x2265, "z", '>'}, {0x03C0, "{", 'n'},
    {0x00A3, "}", 'L'}, {0x2666, "`", '*'},
    // the rest as ASCII
    {0x263A, "", 'o'}, {0x263B, "", 'o'}, {0x2665, "", '*'}, {0x2663, "", '*'},
    {0x2660, "", '*'}, {0x25D8, "", '#'}, {0x25CB, "", 'o'}, {0x25D9, "", '#'},
    {0x2642, "", 'o'}, {0x2640, "", 'o'}, {0x266A, "", 'd'}, {0x266B, "", 'd'},
    {0x263C, "", '*'}, {0x2195, "", '|'}, {0x203C, "", '!'}, {0x00B6, "", 'P'},
    {0x00A7, "", 'S'}, {0x21A8, "", '|'}, {0x2194, "", '-'}, {0x2302, "", '^'},
    {0x00C7, "", 'C'}, {0x00FC, "", 'u'}, {0x00E9, "", 'e'}, {0x00E2, "", 'a'},
    {0x00E4, "", 'a'}, {0x00E0, "", 'a'}, {0x00E5, "", 'a'}, {0x00E7, "", 'c'},
    {0x00EA, "", 'e'}, {0x00EB, "", 'e'}, {0x00E8, "", 'e'}, {0x00EF, "", 'i'},
    {0x00EE, "", 'i'}, {0x00EC, "", 'i'}, {0x00C4, "", 'A'}, {0x00C5, "", 'A'},
    {0x00C9, "", 'E'}, {0x00E6, "", 'a'}, {0x00C6, "", 'A'}, {0x00F4, "", 'o'},
    {0x00F6, "", 'o'}, {0x00F2, "", 'o'}, {0x00FB, "", 'u'}, {0x00F9, "", 'u'},
    {0x00FF, "", 'y'}, {0x00D6, "", 'O'}, {0x00DC, "", 'U'}, {0x00A2, "", 'c'},
    {0x00A5, "", 'Y'}, {0x20A7, "", 'P'}, {0x0192, "", 'f'}, {0x00E1, "", 'a'},
    {0x00ED, "", 'i'}, {0x00F3, "", 'o'}, {0x00FA, "", 'u'}, {0x00F1, "", 'n'},
    {0x00D1, "", 'N'}, {0x00AA, "", 'a'}, {0x00BA, "", 'o'}, {0x00BF, "", '?'},
    {0x2310, "", '-'}, {0x00AC, "", '-'}, {0x00BD, "", '%'}, {0x00BC, "", '%'},
    {0x00A1, "", '!'}, {0x00AB, "", '<'}, {0x00BB, "", '>'}, {0x03B1, "", 'a'},
    {0x00DF, "", 'B'}, {0x0393, "", 'G'}, {0x03A3, "", 'E'}, {0x03C3, "", 's'},
    {0x00B5, "", 'u'}, {0x03C4, "", 't'}, {0x03A6, "", 'F'}, {0x0398, "", 'O'},
    {0x03A9, "", 'O'}, {0x03B4, "", 'd'}, {0x221E, "", '8'}, {0x03C6, "", 'f'},
    {0x03B5, "", 'e'}, {0x2229, "", 'n'}, {0x2261, "", '='}, {0x2320, "", '|'},
    {0x2321, "", '|'}, {0x00F7, "", '/'}, {0x2248, "", '~'}, {0x221A, "", 'v'},
    {0x207F, "", 'n'}, {0x00B2, "", '2'}, {0x00A0, "", ' '},
};
// clang-format on

const Stand* standFor(char32_t code) {
  // Linear search over the table; the first entry with the code wins.
  for (const Stand& s : kStands)
    if (s.code == code) return &s;
  return nullptr;
}

}  // namespace

GlyphTable glyphTableFor(std::string_view acsc, std::string_view smacs, std::string_view rmacs,
                         std::string_view enacs) {
  // Filled only from acsc pairs; a zero entry makes the letter count as unsupported.
  std::array<char, 128> terminalByte{};  // by VT100 letter, 0 when the terminal lacks it
  // Pairs are read two bytes at a time, so a trailing odd byte is ignored, and letters of 128 or
  // above are skipped because the array has 128 slots. Without smacs the array stays all zero and
  // every byte falls back to ASCII.
  if (!smacs.empty())
    for (size_t i = 0; i + 1 < acsc.size(); i += 2)
      if (static_cast<unsigned char>(acsc[i]) < 128) terminalByte[size_t(acsc[i])] = acsc[i + 1];
  GlyphTable t;
  t.enterAlternate = smacs;
  t.leaveAlternate = rmacs;
  // enacs is kept only when the alternate set can be entered at all.
  if (!smacs.empty()) t.enableAlternate = enacs;
  for (int b = 0; b < 256; ++b) {
    const char32_t code = cp437::kToUnicode[size_t(b)];
    // A printable ASCII code is written as itself and never in the alternate set.
    if (code >= 0x20 && code < 0x7F) {
      t.text[size_t(b)] = char(code);
      continue;
    }
    const Stand* s = standFor(code);
    // The fallback is set first, so a character whose letters the terminal lacks keeps it; a code
    // absent from kStands becomes '?'.
    t.text[size_t(b)] = s ? s->ascii : '?';
    // For 0x2554 with "Cl": if acsc maps C, its byte is written; if only l is mapped, the
    // single-line corner is used; if neither is, the '+' from the line above remains.
    for (const char* l = s ? s->lineDrawing : ""; *l; ++l) {
      if (char c = terminalByte[size_t(*l)]) {
        t.text[size_t(b)] = c;
        t.alternate[size_t(b)] = true;
        break;
      }
    }
  }
  return t;
}

bool localeIsUtf8() {
  // Looked at, then put back: the program's character classes stay those
  // of the "C" locale whatever the environment says.
  const char* was = std::setlocale(LC_CTYPE, nullptr);
  // Copied because the string setlocale returns may be overwritten by the next setlocale call.
  const std::string previous = was ? was : "C";
  bool utf8 = false;
  // The empty name takes the locale from the environment; if that fails, the answer stays false.
  if (std::setlocale(LC_CTYPE, "")) {
    const char* set = nl_langinfo(CODESET);
    // Accepts both spellings of the codeset name.
    utf8 = set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
  }
  // Put back whether or not the environment's locale could be set.
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

std::optional<GlyphTable> glyphsForTerminal() {
  // Under UTF-8 the characters are written as UTF-8, so no table is needed.
  if (localeIsUtf8()) return std::nullopt;
  const char* term = std::getenv("TERM");
  const auto entry = terminfo::lookUp(term ? term : "");
  // Without an entry, smacs is empty, so every character gets its ASCII fallback.
  if (!entry) return glyphTableFor({}, {}, {});
  return glyphTableFor(entry->acsc, entry->smacs, entry->rmacs, entry->enacs);
}

}  // namespace pos
