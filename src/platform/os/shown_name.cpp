/*
 * Turns text bound for a terminal into a form where control bytes show as visible escapes instead
 * of acting as commands. One walker serves both entry points. The only difference is whether a
 * line feed passes through or becomes \n. Bytes are checked one at a time, except that a 0xC2 byte
 * followed by 0x80 to 0x9F is taken as a pair.
 */
#include "platform/os/shown_name.h"

#include <cstdio>

namespace pos {

namespace {

std::string escaped(std::string_view s, bool keepNewLines) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    char buf[8];
    if (b == '\n' && keepNewLines) {
      out += '\n';
    } else if (b < 0x20 || b == 0x7F) {
      switch (b) {
        case 0x1B: out += "\\e"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
          // Every other C0 byte, and DEL, becomes a hex escape; for example 0x7F gives \x7F, and
          // the 8-byte buffer holds those four characters plus the terminator.
          std::snprintf(buf, sizeof buf, "\\x%02X", b);
          out += buf;
      }
    } else if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      // A UTF-8 terminal reads these two bytes as one C1 control (CSI, OSC).
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(s[++i]));
      out += buf;
    } else {
      out += char(b);
    }
  }
  return out;
}

}  // namespace

std::string shownName(std::string_view name) { return escaped(name, false); }

std::string shownMessage(std::string_view message) { return escaped(message, true); }

}  // namespace pos
