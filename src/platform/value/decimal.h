#pragma once
// Numbers as decimal digit texts: the one place where binary doubles become
// the decimal figures that pictures, STR and literals show.
#include <string>

namespace pos {

struct DecimalDigits {
  bool finite = true;     // false for infinities and NaN: nothing fits
  bool negative = false;  // never set when the rounded value is zero
  std::string whole;      // integer digits without leading zeros, "0" for none
  std::string fraction;   // exactly the requested number of decimals
};

// Rounds to `decimals` places (0..30), half away from zero, on the value read
// at 15 significant digits, so that 1.005 rounds to 1.01 as written.
DecimalDigits roundDecimal(double x, int decimals);

// The shortest plain text of a number at 15 significant digits: no exponent,
// no trailing zeros, no point for whole numbers ("12.5", "3", "-1", "0.3").
std::string plainNumber(double x);

}  // namespace pos
