#pragma once
// Turns the bytes an xterm-compatible terminal (xterm, tmux, screen, rxvt,
// the Linux console) sends into the toolkit's key codes. Pure: no clock, no
// terminal; the caller feeds bytes as they arrive and calls timeout() when no
// byte followed within the escape delay (25-50 ms), which is what tells a lone
// Esc from the start of a sequence.
//
// - Sequences: CSI (ESC [) and SS3 (ESC O) with the xterm modifier parameter
//   m = 1 + Shift 1 + Alt 2 + Ctrl 4, the "~" number keys, rxvt's ^ and $
//   forms and the Linux console's ESC [ [ A..E for F1-F5.
// - ESC before a key's own sequence is Alt with that key; ESC before a
//   letter or digit is Alt with it (256 + PC scan code, like Shift+Tab 271).
// - Printable input is UTF-8 and comes out as code page 437 bytes; a
//   character code page 437 cannot show is dropped.
// - A sequence that means nothing here is swallowed whole, never leaked as
//   stray keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

class KeyDecoder {
 public:
  // Decodes the next byte(s); finished keys are appended to `keys`.
  void feed(uint8_t byte, std::vector<int>& keys);
  void feed(std::string_view bytes, std::vector<int>& keys);
  // No byte followed within the escape delay: a held ESC becomes Esc (two
  // held ESCs two Escs), ESC O becomes Alt+O, anything else held is dropped.
  void timeout(std::vector<int>& keys);
  // True while the bytes of an unfinished key are held.
  bool pending() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Esc, Csi, Ss3, LinuxF, Utf8 };
  void ground(uint8_t byte, std::vector<int>& keys);
  void escape(uint8_t byte, std::vector<int>& keys);
  void sequence(uint8_t byte, std::vector<int>& keys);
  void utf8(uint8_t byte, std::vector<int>& keys);

  State state_ = State::Ground;
  bool alt_ = false;    // an extra ESC came first
  std::string params_;  // parameter bytes of the CSI or SS3 sequence so far
  char32_t codePoint_ = 0;
  char32_t minimum_ = 0;  // smallest code point the UTF-8 length may carry
  int continuation_ = 0;
};

}  // namespace pos
