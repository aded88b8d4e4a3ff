#include "platform/value/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pos {
namespace {

// A double holds 15 to 17 significant decimal digits. Reading it at 15 gives
// back every decimal literal of up to 15 digits exactly (1.005 is stored as
// 1.00499999999999989... but reads as 1.00500000000000), and it also absorbs
// the last-bit noise of sums such as 0.1 + 0.2. Rounding then works on those
// decimal digits, so no floating epsilon has to be chosen per magnitude.
constexpr int kSignificant = 15;

struct Digits {
  std::string whole;     // may carry leading zeros
  std::string fraction;  // all digits after the point
};

Digits significantDigits(double magnitude) {
  Digits d;
  if (magnitude == 0) {
    d.whole = "0";
    return d;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           kSignificant - 1);
  std::string_view text(buf, res.ptr - buf);  // d.dddddddddddddde±XX
  std::size_t ePos = text.find('e');
  std::string mantissa;
  for (char c : text.substr(0, ePos))
    if (c != '.') mantissa += c;
  int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
  int pointAt = exponent + 1;  // digits of the mantissa before the point
  int n = static_cast<int>(mantissa.size());
  if (pointAt <= 0) {
    d.whole = "0";
    d.fraction = std::string(-pointAt, '0') + mantissa;
  } else if (pointAt >= n) {
    d.whole = mantissa + std::string(pointAt - n, '0');
  } else {
    d.whole = mantissa.substr(0, pointAt);
    d.fraction = mantissa.substr(pointAt);
  }
  return d;
}

// Adds one unit in the last place of whole+fraction, carrying leftwards.
void incrementLast(Digits& d) {
  std::string all = d.whole + d.fraction;
  int i = static_cast<int>(all.size()) - 1;
  for (; i >= 0; --i) {
    if (all[i] == '9') {
      all[i] = '0';
    } else {
      ++all[i];
      break;
    }
  }
  if (i < 0) all.insert(all.begin(), '1');
  std::size_t wholeLen = all.size() - d.fraction.size();
  d.whole = all.substr(0, wholeLen);
  d.fraction = all.substr(wholeLen);
}

void stripLeadingZeros(std::string& s) {
  std::size_t first = s.find_first_not_of('0');
  s = first == std::string::npos ? "0" : s.substr(first);
}

}  // namespace

DecimalDigits roundDecimal(double x, int decimals) {
  DecimalDigits out;
  decimals = std::clamp(decimals, 0, 30);
  if (!std::isfinite(x)) {
    out.finite = false;
    return out;
  }
  Digits d = significantDigits(std::fabs(x));
  std::size_t keep = static_cast<std::size_t>(decimals);
  if (d.fraction.size() > keep) {
    bool up = d.fraction[keep] >= '5';  // on the magnitude: half away from zero
    d.fraction.resize(keep);
    if (up) incrementLast(d);
  }
  d.fraction.resize(keep, '0');
  stripLeadingZeros(d.whole);
  out.whole = d.whole;
  out.fraction = d.fraction;
  bool zero = out.whole == "0" && out.fraction.find_first_not_of('0') == std::string::npos;
  out.negative = x < 0 && !zero;
  return out;
}

std::string plainNumber(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
  Digits d = significantDigits(std::fabs(x));
  stripLeadingZeros(d.whole);
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  bool zero = d.whole == "0" && d.fraction.empty();
  std::string s = (x < 0 && !zero) ? "-" : "";
  s += d.whole;
  if (!d.fraction.empty()) s += "." + d.fraction;
  return s;
}

}  // namespace pos
