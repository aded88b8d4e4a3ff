#pragma once
// The box strings of the frame routines, byte for byte: eight code page 437
// bytes clockwise from the top-left corner (top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left); a ninth byte, where present, is
// the fill.
#include <array>
#include <string_view>

namespace pos {

// The thin frame the exploding box grows with: ┌─┐│┘─└│.
inline constexpr std::string_view kSingleLineFrame = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";

// KOTAK1 and KOTAK2 by MODE 1 to 3; any other mode draws mode 1.
inline constexpr std::array<std::string_view, 3> kKotakModes = {
    "\xD5\xCD\xB8\xB3\xD9\xC4\xC0\xB3",  // 1 ╒═╕│┘─└│
    "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3",  // 2 ╒═╕│╛═╘│
    "\xDA\xC4\xBF\xB3\xBE\xCD\xD4\xB3",  // 3 ┌─┐│╛═╘│
};

// T_BOX by style 1 to 8; the fill is appended to these.
inline constexpr std::array<std::string_view, 8> kTBoxStyles = {
    "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3",  // 1 ┌─┐│┘─└│
    "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA",  // 2 ╔═╗║╝═╚║
    "\xDB\xDF\xDB\xDB\xDB\xDC\xDB\xDB",  // 3 █▀███▄██
    "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3",  // 4 ╒═╕│╛═╘│
    "\xD6\xC4\xB7\xBA\xBD\xC4\xD3\xBA",  // 5 ╓─╖║╜─╙║
    "\xDA\xC4\xB7\xBA\xBC\xCD\xD4\xB3",  // 6 ┌─╖║╝═╘│
    "\xDE\xDF\xDD\xDD\xDD\xDC\xDE\xDE",  // 7 ▐▀▌▌▌▄▐▐
    "        ",                          // 8 blank
};

// OW's window: frame with a space fill, and the separator's left end,
// middle byte and right end.
struct WindowStyle {
  std::string_view frame;
  char left, middle, right;
};
inline constexpr WindowStyle kWindowSingle = {"\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ", '\xC3', '\xC4',
                                              '\xB4'};  // ├─┤
inline constexpr WindowStyle kWindowDouble = {"\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ", '\xCC', '\xCD',
                                              '\xB9'};  // ╠═╣

}  // namespace pos
