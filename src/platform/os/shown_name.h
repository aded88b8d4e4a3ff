#pragma once
// A file name or any text from outside put into a message for the terminal:
// a control byte in it would reach the terminal as a command (a title
// change, a cleared screen), so each is shown escaped instead.
#include <string>
#include <string_view>

namespace pos {

// Control bytes (below 0x20, DEL, and the C1 controls as UTF-8 encodes them)
// as \e, \a, \b, \t, \n, \r, \xNN and \u0085-style; backslash as it is.
// Every other byte stays.
std::string shownName(std::string_view name);

// The same for a message of several lines: its new lines stay new lines.
std::string shownMessage(std::string_view message);

}  // namespace pos
