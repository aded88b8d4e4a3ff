/*
 * Helpers shared by the dbftool commands: ASCII lowercasing, extension tests on file names,
 * whole-number options checked against a range, and quoting of field text for CSV and JSON output.
 * jsonText either decodes the stored bytes from CP437 before escaping or, in raw mode, keeps each
 * byte and escapes the high ones.
 */
#include "programs/dbftool/dbftool_request.h"

#include <cctype>
#include <cstdio>

namespace pos::dbftool {

std::string lowerAscii(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool hasExt(std::string_view name, std::string_view ext) {
  // The name must be strictly longer than the extension, so ".dbf" alone has none. Only the name's
  // tail is lowercased, so ext must be given in lowercase: "MASTPOS.DBF" with ".dbf" is true.
  return name.size() > ext.size() && lowerAscii(std::string(name.substr(name.size() - ext.size()))) == ext;
}

std::string stripExt(std::string_view name, std::string_view ext) {
  std::string n(name);
  if (hasExt(n, ext)) n.resize(n.size() - ext.size());
  return n;
}

// A whole number in [lo, hi] for an option, or a Usage error saying why not.
long wholeNumber(const std::string& option, const std::string& text, long lo, long hi) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits)
    throw Usage(option + " needs a whole number, not \"" + text + "\"");
  // Text of more than ten digits is refused before std::stol sees it, and leading zeros count, so
  // "00000000001" is refused too.
  if (text.size() > 10 || std::stol(text) < lo || std::stol(text) > hi)
    throw Usage(option + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + text);
  return std::stol(text);
}

std::string csvField(std::string_view s) {
  // A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled:
  // a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonText(std::string_view stored, bool raw) {
  if (!raw) return jsonString(cp437ToUtf8(stored));
  std::string out = "\"";
  for (char ch : stored) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      const std::string one = jsonString(std::string_view(&ch, 1));
      out += one.substr(1, one.size() - 2);
    }
  }
  return out + "\"";
}

}  // namespace pos::dbftool
