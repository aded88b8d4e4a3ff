/*
 * Implements CalcNumber as a signed 128-bit count of 10^-12 units. Entries are parsed into units
 * and arithmetic works on units. cents() rounds to the display's two places for the range check
 * and the display text, while text() writes the exact value back as an entry.
 */
#include "console/calculator_number.h"

#include <algorithm>

namespace pos {

namespace {

using Units = __int128;
constexpr int kPlaces = 12;
constexpr Units kOne = 1'000'000'000'000;  // 10^12
constexpr Units kCentUnits = kOne / 100;

// a / b rounded half away from zero; b > 0.
Units roundedDiv(Units a, Units b) {
  const Units q = a / b, r = a % b;
  // The result rounds away from zero when twice the remainder reaches b: -5 / 2 gives q -2 and r
  // -1, and since 2 ≥ 2 the result becomes -3.
  if (2 * (r < 0 ? -r : r) >= b) return a < 0 ? q - 1 : q + 1;
  return q;
}

std::string digits(Units v) {  // v >= 0
  std::string s;
  // A do loop, so that 0 gives "0".
  do {
    s.push_back(char('0' + int(v % 10)));
    v /= 10;
  } while (v != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

}  // namespace

CalcNumber CalcNumber::fromEntry(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') negative = true, text.remove_prefix(1);
  Units whole = 0, fraction = 0;
  int places = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (!point) {
        whole = whole * 10 + (c - '0');
      } else if (places < kPlaces) {
        fraction = fraction * 10 + (c - '0');
        ++places;
      }
    }
  }
  for (int i = places; i < kPlaces; ++i) fraction *= 10;
  // Example: "12.345" gives whole 12 and fraction 345 scaled by 10^9, so the result is 12.345 ×
  // 10^12 units.
  const Units u = whole * kOne + fraction;
  return CalcNumber(negative ? -u : u);
}

std::optional<CalcNumber> CalcNumber::times(CalcNumber b) const {
  Units product = 0;
  if (__builtin_mul_overflow(units_, b.units_, &product)) return std::nullopt;
  // The product of two unit counts is the value × 10^24, and dividing by 10^12 with rounding
  // brings it back to units.
  return CalcNumber(roundedDiv(product, kOne));
}

CalcNumber CalcNumber::dividedBy(CalcNumber b) const {
  // Both are within the display's range, so units × 100 cannot overflow.
  Units num = units_ * 100, den = b.units_;
  if (den < 0) num = -num, den = -den;
  // num / den is the quotient in cents: 1 / 3 gives 100 / 3, rounded to 33, which is 0.33 in
  // units. den is made positive first, because roundedDiv needs b > 0.
  return CalcNumber(roundedDiv(num, den) * kCentUnits);
}

CalcNumber::Units CalcNumber::cents() const { return roundedDiv(units_, kCentUnits); }

bool CalcNumber::fitsDisplay() const {
  const Units c = cents();
  constexpr Units kMaxPositive = Units(9'999'999'999'999'999);  // 99.999.999.999.999,99
  constexpr Units kMaxNegative = Units(999'999'999'999'999);    // -9.999.999.999.999,99
  return c >= 0 ? c <= kMaxPositive : -c <= kMaxNegative;
}

std::string CalcNumber::text() const {
  const Units a = units_ < 0 ? -units_ : units_;
  std::string s = (units_ < 0 ? "-" : "") + digits(a / kOne);
  std::string frac = digits(a % kOne);
  // Leading zeros of the fraction are restored: 0.05 gives 50000000000, padded to 050000000000 and
  // then trimmed to 05.
  frac.insert(0, size_t(kPlaces) - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) s += "." + frac;
  return s;
}

std::string CalcNumber::display() const {
  const Units c = cents();
  const Units a = c < 0 ? -c : c;
  const std::string whole = digits(a / 100);
  std::string s;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A '.' goes before each digit that has a multiple of 3 digits after it, so 12345 becomes
    // 12.345.
    if (i > 0 && (whole.size() - i) % 3 == 0) s.push_back('.');
    s.push_back(whole[i]);
  }
  const std::string cent = digits(a % 100);
  s += "," + std::string(2 - cent.size(), '0') + cent;
  if (c < 0) s.insert(0, "-");
  if (s.size() < 21) s.insert(0, 21 - s.size(), ' ');
  return s;
}

}  // namespace pos
