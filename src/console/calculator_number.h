#pragma once
// The calculator's numbers: decimal fixed point with 12 places, so that what
// the display shows is what was typed and computed (0.1 + 0.2 is 0.3, not a
// binary neighbour of it). Sums, differences and products are exact to 12
// places (a product rounds there, half away from zero); quotients round to 2
// places, the display's own.
#include <optional>
#include <string>
#include <string_view>

namespace pos {

class CalcNumber {
 public:
  CalcNumber() = default;
  // An entry as the calculator holds it: "-", digits, "." and digits; "-",
  // "" and "." read as 0.
  static CalcNumber fromEntry(std::string_view text);

  // The results; nullopt when a product is beyond any representable size.
  CalcNumber plus(CalcNumber b) const { return CalcNumber(units_ + b.units_); }
  CalcNumber minus(CalcNumber b) const { return CalcNumber(units_ - b.units_); }
  std::optional<CalcNumber> times(CalcNumber b) const;
  // b must not be 0.
  CalcNumber dividedBy(CalcNumber b) const;

  bool isZero() const { return units_ == 0; }
  // Whether the 21-character display can show it: 14 integer digits, or 13
  // and the minus sign, after rounding to 2 places.
  bool fitsDisplay() const;
  // Written out exactly: no trailing zeros, no point for a whole number.
  std::string text() const;
  // "@E 99,999,999,999,999.99": right-aligned in 21, "." between thousands,
  // "," before the 2 decimals, a minus before the first digit.
  std::string display() const;

 private:
  using Units = __int128;
  explicit CalcNumber(Units u) : units_(u) {}
  Units cents() const;  // rounded half away from zero
  Units units_ = 0;     // value × 10^12
};

}  // namespace pos
