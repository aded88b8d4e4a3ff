#include "platform/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys/keyboard.h"

namespace pos {
namespace {

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B)
      out += "ESC ";
    else if (c < 0x20 || c >= 0x7F)
      out += "\\x" + std::to_string(c) + " ";
    else
      out += static_cast<char>(c);
  }
  return out;
}

// Feeds the bytes, then lets the escape delay pass.
std::vector<int> decode(const std::string& bytes) {
  KeyDecoder d;
  std::vector<int> keys;
  d.feed(bytes, keys);
  d.timeout(keys);
  return keys;
}

struct KeyCase {
  std::string bytes;
  std::vector<int> keys;
};

void check(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << printable(c.bytes);
}

// One case a line, so a failing input is easy to find.
// clang-format off
TEST(KeyDecoder, SingleBytes) {
  check({
      {"\r", {key::Enter}},
      {"\n", {key::Enter}},
      {"\x7f", {key::Backspace}},
      {"\x08", {key::Backspace}},
      {"\t", {key::Tab}},
      {"\x03", {3}},  // Ctrl+C is a key, the same code as PgDn
      {"\x01\x1a", {1, 26}},
      {"aZ 9~", {'a', 'Z', ' ', '9', '~'}},
      {std::string("\0", 1), {}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeysInXtermAndTmuxForms) {
  check({
      {"\x1b[A", {key::Up}},
      {"\x1b[B", {key::Down}},
      {"\x1b[C", {key::Right}},
      {"\x1b[D", {key::Left}},
      {"\x1bOA", {key::Up}},  // application mode
      {"\x1bOD", {key::Left}},
      {"\x1b[H", {key::Home}},
      {"\x1b[F", {key::End}},
      {"\x1bOH", {key::Home}},
      {"\x1bOF", {key::End}},
      {"\x1b[1~", {key::Home}},  // tmux, screen, Linux console
      {"\x1b[4~", {key::End}},
      {"\x1b[7~", {key::Home}},  // rxvt
      {"\x1b[8~", {key::End}},
      {"\x1b[5~", {key::PgUp}},
      {"\x1b[6~", {key::PgDn}},
      {"\x1b[2~", {key::Ins}},
      {"\x1b[3~", {key::Del}},
      {"\x1b[Z", {key::ShiftTab}},
      {"\x1b[1;5D", {key::CtrlLeft}},
      {"\x1b[1;5C", {key::CtrlRight}},
      {"\x1b[1;5H", {key::CtrlHome}},
      {"\x1b[1;5F", {key::CtrlEnd}},
      {"\x1b[5;5~", {key::CtrlPgUp}},
      {"\x1b[6;5~", {key::CtrlPgDn}},
      {"\x1b[1;2A", {key::Up}},  // Shift changes nothing
      {"\x1b[5^", {key::CtrlPgUp}},  // rxvt
      {"\x1bOd", {key::CtrlLeft}},
      {"\x1bOM", {key::Enter}},  // keypad
      {"\x1bOq\x1bOk", {'1', '+'}},
  });
}

TEST(KeyDecoder, FunctionKeysWithModifiers) {
  check({
      {"\x1bOP", {key::F1}},
      {"\x1bOQ", {key::F2}},
      {"\x1bOR", {key::F3}},
      {"\x1bOS", {key::F4}},
      {"\x1b[11~", {key::F1}},
      {"\x1b[14~", {key::F4}},
      {"\x1b[15~", {key::F5}},
      {"\x1b[17~", {key::F6}},
      {"\x1b[18~", {key::F7}},
      {"\x1b[19~", {key::F8}},
      {"\x1b[20~", {key::F9}},
      {"\x1b[21~", {key::F10}},
      {"\x1b[23~", {key::F11}},
      {"\x1b[24~", {key::F12}},
      {"\x1b[[A", {key::F1}},  // Linux console
      {"\x1b[[E", {key::F5}},
      {"\x1b[1;3P", {key::AltF1}},
      {"\x1b[1;3Q", {key::AltF2}},
      {"\x1b[1;2P", {key::ShiftF1}},
      {"\x1b[1;5P", {key::CtrlF1}},
      {"\x1b[17;3~", {-35}},  // Alt+F6
      {"\x1b[21;2~", {-19}},  // Shift+F10
      {"\x1b[21;5~", {-29}},  // Ctrl+F10
      {"\x1b[21;3~", {-39}},  // Alt+F10
      {"\x1bO3P", {key::AltF1}},  // older xterm
      {"\x1b\x1bOP", {key::AltF1}},  // ESC before the key's own sequence
      {"\x1b\x1b[12~", {key::AltF2}},
      {"\x1b\x1b[[A", {key::AltF1}},
  });
}

TEST(KeyDecoder, EscapeAloneAndAltKeys) {
  check({
      {"\x1b", {key::Esc}},
      {"\x1b\x1b", {key::Esc, key::Esc}},
      {"\x1b\x1b\x1b", {key::Esc, key::Esc, key::Esc}},
      {"\x1bx", {256 + 0x2D}},  // Alt+X
      {"\x1b" "C", {256 + 0x2E}},
      {"\x1b" "1", {256 + 0x78}},
      {"\x1bO", {256 + 0x18}},  // ESC O cut short by the delay is Alt+O
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  check({
      {"\x1b[99~a", {'a'}},
      {"\x1b[1;7A", {}},  // Ctrl+Alt+Up
      {"\x1b[1;3A", {}},  // Alt+Up has no code
      {"\x1b[1;6P", {}},
      {"\x1b[1;2~", {key::Home}},
      {"\x1b[?1;2cb", {'b'}},  // a device report
      {"\x1b[<0;10;5Mz", {'z'}},  // a mouse report
      {"\x1b[1;5" "5555555555555555555555A" "x", {'x'}},
      {"\x1b[24;2~", {}},  // Shift+F12
      {"\x1b[", {}},
      {"\x1b[1;", {}},
      {"\x1b[12", {}},
      {"\x1b[[", {}},
      {"\x1b[[Z", {}},
      {"\x1b=", {}},
      {"\x1b\r", {}},
      {"\x1b[1\r", {key::Enter}},  // a control byte cuts the sequence short
      {"\x1b[1\x1b[A", {key::Up}},
  });
}

TEST(KeyDecoder, Utf8InputBecomesCodePage437) {
  check({
      {"\xc3\xa9", {0x82}},  // é
      {"\xc3\x87\xc3\xbc", {0x80, 0x81}},
      {"\xe2\x95\x90", {0xCD}},  // ═
      {"\xc3\x9f", {0xE1}},
      {"\xce\xb2", {0xE1}},  // β, the other reading of E1
      {"\xe2\x82\xac", {}},  // € has no code page 437 form
      {"\xe4\xb8\xad", {}},
      {"\xf0\x9f\x98\x80x", {'x'}},
      {"\xe2\x98\xba", {}},  // ☺ would read as Ctrl+A
      {"\xc3", {}},
      {"\xc3" "a", {'a'}},
      {"\x80\xbf" "a", {'a'}},
      {"\xc0\xa9", {}},  // overlong
      {"\xe0\x80\xa9", {}},
  });
}

// clang-format on

TEST(KeyDecoder, HoldsAnUnfinishedKeyUntilMoreBytesOrTheDelay) {
  KeyDecoder d;
  std::vector<int> keys;
  d.feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.pending());
  d.feed("[2", keys);
  EXPECT_TRUE(d.pending());
  d.feed("1~", keys);
  EXPECT_EQ(keys, std::vector<int>{key::F10});
  EXPECT_FALSE(d.pending());

  keys.clear();
  d.feed("\x1b", keys);
  d.timeout(keys);
  d.feed("[A", keys);  // after the delay these are ordinary characters
  EXPECT_EQ(keys, (std::vector<int>{key::Esc, '[', 'A'}));

  keys.clear();
  d.feed("\xe2\x95", keys);
  EXPECT_TRUE(d.pending());
  d.feed("\x90", keys);
  EXPECT_EQ(keys, std::vector<int>{0xCD});
}

}  // namespace
}  // namespace pos
