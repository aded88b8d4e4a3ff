/*
 * Turns values into display text. parsePicture splits an "@" function part from the template.
 * transform then chooses by the value's type: numbers go through numberInTemplate or the plain
 * number text, texts through textInTemplate, and dates through formatDate. Number placement and
 * strNumber both take their digits from roundDecimal, so rounding and overflow behave the same in
 * both.
 */
#include "platform/value/picture.h"

#include <algorithm>

#include "platform/value/decimal.h"
#include "platform/value/text.h"

namespace pos {
namespace {

struct Picture {
  bool european = false;
  bool upperCase = false;
  std::string_view tmpl;
};

Picture parsePicture(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture[0] != '@') {
    p.tmpl = picture;
    return p;
  }
  // The function part ends at the first blank; with no blank the whole rest is functions and the
  // template stays empty, so "@E" alone formats by default.
  std::size_t blank = picture.find(' ');
  std::string_view functions =
      picture.substr(1, blank == std::string_view::npos ? picture.npos : blank - 1);
  for (char f : functions) {
    if (f == 'E' || f == 'e') p.european = true;
    if (f == '!') p.upperCase = true;
  }
  if (blank != std::string_view::npos) p.tmpl = picture.substr(blank + 1);
  return p;
}

bool isDigitPosition(char c) { return c == '9' || c == '#'; }

void exchangeCommaAndPoint(std::string& s) {
  for (char& c : s) {
    if (c == ',')
      c = '.';
    else if (c == '.')
      c = ',';
  }
}

std::string overflow(std::string_view tmpl) {
  std::string out(tmpl);
  for (char& c : out)
    if (isDigitPosition(c)) c = '*';
  return out;
}

std::string numberInTemplate(double n, std::string_view tmpl) {
  std::size_t point = tmpl.find('.');
  // Only the first "." splits the template; digit positions after it set the decimals, so "999.99"
  // has intEnd 3 and rounds to 2 places.
  std::size_t intEnd = point == std::string_view::npos ? tmpl.size() : point;
  int decimals = 0;
  bool hasIntDigits = false;
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (!isDigitPosition(tmpl[i])) continue;
    if (i > intEnd)
      ++decimals;
    else
      hasIntDigits = true;
  }

  DecimalDigits r = roundDecimal(n, decimals);
  if (!r.finite) return overflow(tmpl);
  // With no integer positions a zero whole part is simply left out (".50").
  std::string whole = (r.whole == "0" && !hasIntDigits) ? "" : r.whole;
  std::string out(tmpl);

  // Integer part, right to left.
  std::size_t left = whole.size();  // digits still to place
  bool minusPending = r.negative;
  // Worked case: -5 in "9,999" gives "   -5". The "5" fills the last position, the minus takes the
  // next, and the rest, the comma included, become blanks.
  for (std::size_t i = intEnd; i-- > 0;) {
    char t = tmpl[i];
    if (isDigitPosition(t)) {
      if (left > 0) {
        out[i] = whole[--left];
      } else if (minusPending) {
        out[i] = '-';
        minusPending = false;
      } else {
        out[i] = ' ';
      }
    } else if (t == ',') {
      if (left > 0) {
        out[i] = ',';
      } else if (minusPending && i + 1 < intEnd && out[i + 1] != ' ') {
        out[i] = '-';
        minusPending = false;
      } else {
        out[i] = ' ';
      }
    }
  }
  // Leftover digits or an unplaced minus mean no fit. For example, -1234 in "9,999" fills every
  // position and still owes the sign.
  if (left > 0 || minusPending) return overflow(tmpl);

  // Fraction part, left to right.
  std::size_t next = 0;
  // r.fraction holds exactly as many digits as there are digit positions after the point, so next
  // never runs past it.
  for (std::size_t i = intEnd + 1; i < tmpl.size(); ++i)
    if (isDigitPosition(tmpl[i])) out[i] = r.fraction[next++];
  return out;
}

std::string textInTemplate(std::string_view s, std::string_view tmpl) {
  std::string out;
  std::size_t next = 0;
  for (char t : tmpl) {
    bool takesByte = t == '!' || t == 'X' || t == '9' || t == '#' || t == 'A' || t == 'N';
    if (!takesByte) {
      out += t;
      continue;
    }
    // Once the text runs out, the remaining positions get blanks, and bytes beyond the template's
    // positions are never read.
    char c = next < s.size() ? s[next++] : ' ';
    if (t == '!' && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += c;
  }
  return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture, std::string_view dateFormat) {
  Picture p = parsePicture(picture);
  switch (v.type()) {
    case Value::Type::Number: {
      // The comma and point exchange also applies to the plain text that an empty template gives.
      std::string out = p.tmpl.empty() ? numberText(v.num()) : numberInTemplate(v.num(), p.tmpl);
      if (p.european) exchangeCommaAndPoint(out);
      return out;
    }
    case Value::Type::Char: {
      std::string out = p.tmpl.empty() ? v.str() : textInTemplate(v.str(), p.tmpl);
      // Upper-casing runs on the finished output, so inserted template characters change too.
      return p.upperCase ? upper(out) : out;
    }
    case Value::Type::Date:
      // Dates ignore the picture and use only dateFormat.
      return formatDate(v.date(), dateFormat);
    case Value::Type::Logical:
      return v.logical() ? "T" : "F";
    case Value::Type::Nil:
      break;
  }
  return {};
}

std::string strNumber(double n, int width, int decimals) {
  if (width < 1) return {};
  // A negative decimals count rounds to whole numbers.
  DecimalDigits r = roundDecimal(n, std::max(decimals, 0));
  std::string s;
  if (r.finite) {
    s = (r.negative ? "-" : "") + r.whole;
    if (!r.fraction.empty()) s += "." + r.fraction;
  }
  // The sign and point count toward the width: -12.5 at width 4 with 1 decimal is "-12.5", 5
  // bytes, so the result is "****".
  if (!r.finite || s.size() > static_cast<std::size_t>(width))
    return std::string(static_cast<std::size_t>(width), '*');
  return padLeft(s, width);
}

std::string numberText(double n) { return plainNumber(n); }

}  // namespace pos
