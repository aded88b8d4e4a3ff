/*
 * Implements the number conversions behind VAL and ROUND. valText gathers a sign, digits and one
 * point by hand and parses them with from_chars. roundHalfAway takes the rounded decimal digits
 * from roundDecimal and parses them back into a double.
 */
#include "platform/table/expr/expr_number_format.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/value/decimal.h"

namespace pos::expr {

namespace {

constexpr int kMaxTens = 300;  // 10^300 is still a finite double

double parseDigits(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

}  // namespace

double valText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // A leading "0" keeps from_chars happy with ".5" and with no digits at all.
  std::string digits = "0";
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') digits.push_back(text[i++]);
  if (i < text.size() && text[i] == '.') {
    digits.push_back(text[i++]);
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') digits.push_back(text[i++]);
  }
  const double v = parseDigits(digits);
  // The sign is applied only to a nonzero value, so "-0" and "-abc" give 0.
  return negative && v != 0 ? -v : v;
}

double roundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (decimals < 0) {
    // Negative decimals divide, round and multiply back: ROUND(1250, -2) rounds 12.5 to 13 and
    // gives 1300. The exponent is capped at kMaxTens so the scale stays finite.
    const double scale = std::pow(10.0, decimals < -kMaxTens ? kMaxTens : -decimals);
    return roundHalfAway(value / scale, 0) * scale;
  }
  const DecimalDigits d = roundDecimal(value, decimals);
  const double v = parseDigits(d.whole + "." + d.fraction);
  return d.negative ? -v : v;
}

}  // namespace pos::expr
