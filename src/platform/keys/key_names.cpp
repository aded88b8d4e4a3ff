/*
 * Turns a line of key words into the toolkit's key codes. parseKeyNames walks the text word by
 * word. A word in double quotes is converted from UTF-8 to code page 437 bytes. Any other word is
 * lowered and tried in turn against the fixed name table, F1..F10, and the Shift+, Ctrl+ and Alt+
 * forms. A word that looks like a name but matches none is an error, and any other word types its
 * own characters. The codes match the ones the key decoder produces for the same keys.
 */
#include "platform/keys/key_names.h"

#include <cctype>
#include <map>

#include "platform/keys/keyboard.h"
#include "platform/screen/cp437.h"

namespace pos {

namespace {

// Folds ASCII letters only; the cast to unsigned char keeps bytes above 0x7F defined for tolower.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Built once on first use; both spellings of a key (pgdn, pagedown) give the same code.
const std::map<std::string, int>& plainNames() {
  static const std::map<std::string, int> names = {
      {"enter", key::Enter},      {"return", key::Enter},    {"esc", key::Esc},
      {"escape", key::Esc},       {"tab", key::Tab},         {"shift+tab", key::ShiftTab},
      {"backspace", key::Backspace}, {"space", ' '},         {"up", key::Up},
      {"down", key::Down},        {"left", key::Left},       {"right", key::Right},
      {"home", key::Home},        {"end", key::End},         {"pgup", key::PgUp},
      {"pageup", key::PgUp},      {"pgdn", key::PgDn},       {"pagedown", key::PgDn},
      {"ins", key::Ins},          {"insert", key::Ins},      {"del", key::Del},
      {"delete", key::Del},       {"ctrl+left", key::CtrlLeft}, {"ctrl+right", key::CtrlRight},
      {"ctrl+home", key::CtrlHome}, {"ctrl+end", key::CtrlEnd}, {"ctrl+pgup", key::CtrlPgUp},
      {"ctrl+pgdn", key::CtrlPgDn}, {"f11", key::F11},       {"f12", key::F12},
  };
  return names;
}

// Alt with a letter or digit: 256 + the PC scan code, as the decoder gives it.
int altKey(char ch) {
  static constexpr unsigned char kLetterScan[26] = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // Only lower case is tested because namedKey passes lowered words. The result 0 means "no Alt
  // key" and is used as false by namedKey. For example, '1' gives 256 + 0x78 and '0' gives 256 +
  // 0x81.
  if (ch >= 'a' && ch <= 'z') return 256 + kLetterScan[ch - 'a'];
  if (ch >= '1' && ch <= '9') return 256 + 0x78 + (ch - '1');
  if (ch == '0') return 256 + 0x81;
  return 0;
}

// F1..F10 with a modifier (0 none, else the code of Shift/Ctrl/Alt+F1).
std::optional<int> functionKey(std::string_view rest, int modBase) {
  if (rest.size() < 2 || rest[0] != 'f') return std::nullopt;
  int n = 0;
  for (char c : rest.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
    // Stops long digit runs before they overflow; leading zeros still count, so "f01" is F1.
    if (n > 99) return std::nullopt;
  }
  if (n < 1 || n > 10) return std::nullopt;
  // Plain F2..F10 are negative (F2 -1, F10 -9) and F1 has its own code. A modifier counts down
  // from its F1 code: Shift+F3 is ShiftF1 - 2.
  if (modBase == 0) return n == 1 ? key::F1 : -(n - 1);
  return modBase - (n - 1);
}

std::optional<int> namedKey(const std::string& w) {
  if (auto it = plainNames().find(w); it != plainNames().end()) return it->second;
  // F11 and F12 come only from the table, so "shift+f11" matches nothing here and becomes an error
  // through looksLikeName.
  if (auto f = functionKey(w, 0)) return f;
  for (auto [prefix, base] : {std::pair{"shift+", key::ShiftF1}, std::pair{"ctrl+", key::CtrlF1},
                              std::pair{"alt+", key::AltF1}}) {
    const std::string_view p = prefix;
    if (!w.starts_with(p)) continue;
    const std::string_view rest = std::string_view(w).substr(p.size());
    if (auto f = functionKey(rest, base)) return f;
    // "ctrl+a" gives 1 and "ctrl+z" gives 26; Alt takes a single letter or digit.
    if (rest.size() == 1 && p == "alt+" && altKey(rest[0])) return altKey(rest[0]);
    if (rest.size() == 1 && p == "ctrl+" && rest[0] >= 'a' && rest[0] <= 'z')
      return rest[0] - 'a' + 1;
  }
  return std::nullopt;
}

// A word that looks like a name (a modifier, or F and digits) but is none.
bool looksLikeName(const std::string& w) {
  // Makes "alt+q1" or "f13" an error instead of typing their letters; a lone "f" is still typed.
  if (w.starts_with("shift+") || w.starts_with("ctrl+") || w.starts_with("alt+")) return true;
  return w.size() >= 2 && w[0] == 'f' &&
         w.find_first_not_of("0123456789", 1) == std::string::npos;
}

// The characters of a literal, UTF-8 read as code page 437 where it decodes.
bool typeLiteral(std::string_view s, std::vector<int>& out, std::string* error) {
  // An empty quoted text ("") adds no keys; each byte is pushed as 0..255.
  auto bytes = cp437::fromUtf8(s, error);
  if (!bytes) return false;
  for (unsigned char b : *bytes) out.push_back(b);
  return true;
}

}  // namespace

std::optional<std::vector<int>> parseKeyNames(std::string_view text, std::string* error) {
  std::vector<int> keys;
  size_t i = 0;
  while (i < text.size()) {
    // Only space, tab and newline separate words; a carriage return stays part of a word.
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      // There is no escape for a quote inside quotes. A quote that is not at the start of a word
      // is typed as a character.
      const size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        if (error) *error = "a quoted word has no closing \"";
        return std::nullopt;
      }
      if (!typeLiteral(text.substr(i + 1, close - i - 1), keys, error)) return std::nullopt;
      i = close + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n') ++end;
    const std::string_view word = text.substr(i, end - i);
    i = end;
    // The lowered copy is used only for lookup; the literal path types the word in its own case.
    const std::string w = lower(word);
    if (auto k = namedKey(w)) {
      keys.push_back(*k);
    } else if (looksLikeName(w)) {
      if (error) *error = "no key is named \"" + std::string(word) + "\"";
      return std::nullopt;
    } else if (!typeLiteral(word, keys, error)) {
      return std::nullopt;
    }
  }
  // A blank or empty text gives an empty list, not nullopt.
  return keys;
}

std::string keyNamesHelp() {
  // Must be kept in step with plainNames and namedKey by hand.
  return "Enter Esc Tab Shift+Tab Backspace Space Up Down Left Right Home End PgUp PgDn\n"
         "Ins Del Ctrl+Left Ctrl+Right Ctrl+Home Ctrl+End Ctrl+PgUp Ctrl+PgDn F1..F12\n"
         "Shift+F1..F10 Ctrl+F1..F10 Alt+F1..F10 Alt+A..Z Alt+0..9 Ctrl+A..Z; any other\n"
         "word types its characters, \"a quoted text\" types it as it is\n";
}

}  // namespace pos
