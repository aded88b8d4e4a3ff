/*
 * Converts between the stored text of a DBF field and a Value, choosing the conversion by field
 * type. Reading never fails: text that does not parse as a number reads as 0. Writing checks the
 * value's type against the field and formats numbers with formatDbfNumber, which rounds the
 * decimal text rather than the binary value. A value that cannot be stored is an RtError;
 * otherwise the result is exactly the field's width.
 */
#include "platform/table/dbf/dbf_values.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/runtime/error.h"

namespace pos {

namespace {

// Blanks and NULs both count as padding at either end.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Adds one unit in the last place of a digit string; true when it carried out.
bool incrementDigits(std::string& digits) {
  // Example: "0999" becomes "1000" with no carry; "999" becomes "000" and returns true, so the
  // caller must add a leading 1.
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

[[noreturn]] void mismatch(const DbfField& f, const Value& v, const std::string& subject) {
  throw RtError(std::string("Data type mismatch: field ") + f.name + " (" + f.type +
                    ") cannot hold a value of type " + v.typeLetter(),
                "write field", subject, false, true);
}

}  // namespace

double parseDbfNumber(std::string_view text) {
  std::string_view s = trimBlanks(text);
  // One leading '+' is dropped. An empty, unparsable or infinite text reads as 0, so an all-blank
  // field is 0.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

std::optional<std::string> formatDbfNumber(double v, unsigned width, unsigned decimals) {
  if (!std::isfinite(v)) return std::nullopt;
  // Round the shortest decimal text that reads back as v, so that 1.005
  // rounds as written, not as its binary neighbour 1.00499999...
  char buf[1100];
  // to_chars without a precision gives the shortest fixed text that reads back as the same double.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  if (r.ec != std::errc()) return std::nullopt;
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  size_t dot = text.find('.');
  std::string intPart(text.substr(0, dot));
  std::string frac =
      dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));
  // Example: -1.005 in N(6,2) gives text 1.005; the digit after the two kept is 5, so 100 becomes
  // 101, giving -1.01 padded to " -1.01". 9.996 with 2 decimals carries: 999 becomes 1000, giving
  // 10.00.
  bool roundUp = frac.size() > decimals && frac[decimals] >= '5';
  frac.resize(decimals, '0');
  if (roundUp) {
    std::string digits = intPart + frac;
    if (incrementDigits(digits)) digits.insert(digits.begin(), '1');
    intPart = digits.substr(0, digits.size() - decimals);
    frac = digits.substr(digits.size() - decimals);
  }
  size_t nz = intPart.find_first_not_of('0');
  // Leading zeros are dropped, but one is kept before the point.
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  // A value that rounds to zero, such as -0.001 with 2 decimals, is written without a minus sign.
  bool zero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = (v < 0 && !zero) ? "-" : "";
  out += intPart;
  if (decimals > 0) out += "." + frac;
  // The sign and the point count against the width; text that is too long gives nullopt and is
  // never cut.
  if (out.size() > width) return std::nullopt;
  return std::string(width - out.size(), ' ') + out;
}

Value decodeDbfValue(const DbfField& f, std::string_view bytes) {
  switch (f.type) {
    case 'C':
      return Value(std::string(bytes));
    case 'N':
      return Value(parseDbfNumber(bytes));
    case 'L': {
      // An empty slice reads as false.
      char c = bytes.empty() ? ' ' : bytes[0];
      return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'D':
      return Value(fromDtos(bytes));
    default:
      return Value(std::string(bytes));
  }
}

std::string encodeDbfValue(const DbfField& f, const Value& v, const std::string& subject) {
  switch (f.type) {
    case 'C': {
      if (!v.isChar()) mismatch(f, v, subject);
      // Text is cut to the width or blank-padded: AB in a C field of 4 becomes "AB  ".
      std::string out = v.str().substr(0, f.length);
      out.resize(f.length, ' ');
      return out;
    }
    case 'N': {
      if (!v.isNumber()) mismatch(f, v, subject);
      auto text = formatDbfNumber(v.num(), f.length, f.decimals);
      if (!text) {
        throw RtError("Number does not fit field " + f.name + " (N " + std::to_string(f.length) +
                          "," + std::to_string(f.decimals) + "): " + toLiteral(v),
                      "write field", subject, false, true);
      }
      return *text;
    }
    case 'L':
      if (!v.isLogical()) mismatch(f, v, subject);
      return v.logical() ? "T" : "F";
    case 'D':
      if (!v.isDate()) mismatch(f, v, subject);
      return toDtos(v.date());
    default:
      throw RtError(std::string("Field ") + f.name + " of type " + f.type + " cannot be written",
                    "write field", subject, false, true);
  }
}

}  // namespace pos
