#include "platform/keys/key_decoder.h"

#include <array>

#include "platform/keys/keyboard.h"
#include "platform/screen/cp437.h"

namespace pos {
namespace {

constexpr int kNone = 0x7FFFFFFF;
constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxParams = 16;  // longer parameter strings are swallowed

enum Mod { Shift = 1, Alt = 2, Ctrl = 4 };

// What a key gives plain and with each single modifier, as the PC keyboard
// reported it; combinations of modifiers give nothing.
struct Codes {
  int plain = kNone, shift = kNone, ctrl = kNone, alt = kNone;
};

// Navigation keys: Shift changes nothing.
constexpr Codes nav(int plain, int ctrl = kNone) { return {plain, plain, ctrl, kNone}; }

constexpr Codes function(int n) {
  if (n == 11) return {key::F11};
  if (n == 12) return {key::F12};
  const int i = n - 1;
  return {n == 1 ? key::F1 : -i, key::ShiftF1 - i, key::CtrlF1 - i, key::AltF1 - i};
}

int withMods(Codes c, int mods) {
  if (mods == 0) return c.plain;
  if (mods == Shift) return c.shift;
  if (mods == Ctrl) return c.ctrl;
  if (mods == Alt) return c.alt;
  return kNone;
}

// Final bytes of CSI/SS3 sequences that name a key by letter.
constexpr std::string_view kLetterFinals = "ABCDHFPQRS";
constexpr Codes kLetterKeys[] = {nav(key::Up),
                                 nav(key::Down),
                                 nav(key::Right, key::CtrlRight),
                                 nav(key::Left, key::CtrlLeft),
                                 nav(key::Home, key::CtrlHome),
                                 nav(key::End, key::CtrlEnd),
                                 function(1),
                                 function(2),
                                 function(3),
                                 function(4)};

Codes byLetter(uint8_t final) {
  const size_t i = kLetterFinals.find(static_cast<char>(final));
  return i == std::string_view::npos ? Codes{} : kLetterKeys[i];
}

// The numbers of "CSI n ~" keys; 16 and 22 are gaps in every terminal.
constexpr auto kNumberKeys = [] {
  std::array<Codes, 25> t{};
  t[1] = t[7] = nav(key::Home, key::CtrlHome);
  t[2] = nav(key::Ins);
  t[3] = nav(key::Del);
  t[4] = t[8] = nav(key::End, key::CtrlEnd);
  t[5] = nav(key::PgUp, key::CtrlPgUp);
  t[6] = nav(key::PgDn, key::CtrlPgDn);
  for (int n = 11; n <= 15; ++n) t[n] = function(n - 10);
  for (int n = 17; n <= 21; ++n) t[n] = function(n - 11);
  t[23] = function(11);
  t[24] = function(12);
  return t;
}();

Codes byNumber(int n) { return n >= 0 && n < int(kNumberKeys.size()) ? kNumberKeys[n] : Codes{}; }

// The numeric keypad in application mode (SS3 j..y, X, M).
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyXM";
constexpr std::string_view kKeypadKeys = "*+,-./0123456789=\r";

// Alt with a letter or digit: 256 + the PC scan code.
int altKey(uint8_t ch) {
  static constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (ch >= 'a' && ch <= 'z') return 256 + kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return 256 + kLetterScan[ch - 'A'];
  if (ch >= '1' && ch <= '9') return 256 + 0x78 + (ch - '1');
  if (ch == '0') return 256 + 0x81;
  return kNone;
}

// Numbers of a parameter string such as "1;5" or "15"; missing ones are 0.
struct Params {
  int n[2] = {0, 0};
  int count = 0;
  bool plain = true;  // only digits and ';' (no private markers such as '?' or '<')
};

Params parseParams(std::string_view s) {
  Params p;
  if (s.empty()) return p;
  p.count = 1;
  for (char c : s) {
    if (c == ';') {
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      if (p.count <= 2) {
        int& v = p.n[p.count - 1];
        v = v > 1000 ? v : v * 10 + (c - '0');
      }
    } else {
      p.plain = false;
    }
  }
  return p;
}

// The modifier bits of an xterm modifier parameter (1 or absent: none).
int modsOf(int m) { return m > 1 ? (m - 1) & 7 : 0; }

int csiKey(std::string_view params, uint8_t final, bool alt) {
  const Params p = parseParams(params);
  if (!p.plain || p.count > 2) return kNone;
  const int extra = alt ? Alt : 0;
  if (final == '~') return withMods(byNumber(p.n[0]), modsOf(p.n[1]) | extra);
  if (final == '^') return withMods(byNumber(p.n[0]), Ctrl | extra);   // rxvt
  if (final == '$') return withMods(byNumber(p.n[0]), Shift | extra);  // rxvt
  if (final == 'Z') return key::ShiftTab;
  if (final >= 'a' && final <= 'd' && p.count == 0)  // rxvt Shift+arrows
    return withMods(byLetter(final - 'a' + 'A'), Shift | extra);
  // "CSI 1;5D", and the older "CSI 5D" that puts the modifier first.
  const int m = p.count == 2 ? p.n[1] : p.n[0];
  return withMods(byLetter(final), modsOf(m) | extra);
}

int ss3Key(std::string_view params, uint8_t final, bool alt) {
  const Params p = parseParams(params);
  if (!p.plain || p.count > 2) return kNone;
  const int mods = modsOf(p.count == 2 ? p.n[1] : p.n[0]) | (alt ? Alt : 0);
  if (final >= 'a' && final <= 'd')  // rxvt Ctrl+arrows
    return withMods(byLetter(final - 'a' + 'A'), Ctrl | mods);
  const size_t keypad = kKeypadFinals.find(static_cast<char>(final));
  if (keypad != std::string_view::npos) return mods == 0 ? kKeypadKeys[keypad] : kNone;
  return withMods(byLetter(final), mods);
}

void emit(int code, std::vector<int>& keys) {
  if (code != kNone) keys.push_back(code);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<int>& keys) {
  for (char c : bytes) feed(static_cast<uint8_t>(c), keys);
}

void KeyDecoder::feed(uint8_t byte, std::vector<int>& keys) {
  switch (state_) {
    case State::Ground:
      ground(byte, keys);
      break;
    case State::Esc:
      escape(byte, keys);
      break;
    case State::Csi:
    case State::Ss3:
    case State::LinuxF:
      sequence(byte, keys);
      break;
    case State::Utf8:
      utf8(byte, keys);
      break;
  }
}

void KeyDecoder::ground(uint8_t b, std::vector<int>& keys) {
  if (b == kEsc) {
    state_ = State::Esc;
    alt_ = false;
  } else if (b == '\r' || b == '\n') {
    keys.push_back(key::Enter);
  } else if (b == 0x7F || b == 0x08) {
    keys.push_back(key::Backspace);
  } else if (b == 0x00) {
    // Ctrl+Space: no key of the toolkit
  } else if (b < 0x80) {
    keys.push_back(b);  // Ctrl+C is 3, like PgDn: both are the same key code
  } else if (b >= 0xC2 && b <= 0xF4) {
    continuation_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    minimum_ = continuation_ == 1 ? 0x80 : continuation_ == 2 ? 0x800 : 0x10000;
    codePoint_ = b & (0x3F >> continuation_);
    state_ = State::Utf8;
  }
  // Stray continuation bytes and invalid lead bytes are dropped.
}

void KeyDecoder::utf8(uint8_t b, std::vector<int>& keys) {
  if ((b & 0xC0) != 0x80) {  // broken character: drop it, the byte starts anew
    state_ = State::Ground;
    ground(b, keys);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  if (--continuation_ > 0) return;
  state_ = State::Ground;
  if (codePoint_ < minimum_ || codePoint_ > 0x10FFFF) return;
  const int byte = cp437::fromUnicode(codePoint_);
  if (byte >= 0x20 && byte != 0x7F) keys.push_back(byte);  // ☺ typed is not Ctrl+A
}

void KeyDecoder::escape(uint8_t b, std::vector<int>& keys) {
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::Csi : State::Ss3;
    params_.clear();
    return;
  }
  if (b == kEsc) {
    if (alt_) keys.push_back(key::Esc);  // three ESCs: the first was the Esc key
    alt_ = true;
    return;
  }
  if (alt_) keys.push_back(key::Esc);
  state_ = State::Ground;
  if (b >= 0x80) {
    keys.push_back(key::Esc);
    ground(b, keys);
    return;
  }
  emit(altKey(b), keys);  // Alt with a letter or digit; other Alt keys are dropped
}

void KeyDecoder::sequence(uint8_t b, std::vector<int>& keys) {
  if (state_ == State::LinuxF) {
    state_ = State::Ground;
    if (b >= 'A' && b <= 'E') emit(withMods(function(b - 'A' + 1), alt_ ? Alt : 0), keys);
    return;
  }
  if (state_ == State::Csi && b == '[' && params_.empty()) {
    state_ = State::LinuxF;
    return;
  }
  if (b >= 0x20 && b <= 0x3F) {
    if (params_.size() < kMaxParams + 1) params_.push_back(static_cast<char>(b));
    return;
  }
  const bool csi = state_ == State::Csi;
  if (b >= 0x40 && b <= 0x7E) {
    state_ = State::Ground;
    if (params_.size() <= kMaxParams)
      emit(csi ? csiKey(params_, b, alt_) : ss3Key(params_, b, alt_), keys);
    return;
  }
  // A control byte cuts the sequence short: drop it and take the byte anew.
  state_ = State::Ground;
  ground(b, keys);
}

void KeyDecoder::timeout(std::vector<int>& keys) {
  if (state_ == State::Esc) {
    if (alt_) keys.push_back(key::Esc);
    keys.push_back(key::Esc);
  } else if (state_ == State::Ss3 && params_.empty() && !alt_) {
    emit(altKey('O'), keys);
  }
  state_ = State::Ground;
  alt_ = false;
}

}  // namespace pos
