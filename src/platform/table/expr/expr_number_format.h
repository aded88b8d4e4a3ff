#pragma once
// VAL and ROUND of the expression language. (STR and the decimal rounding
// behind all three live with the value helpers.)
#include <string_view>

namespace pos::expr {

// VAL(text): leading blanks, a sign, digits and one point; reading stops at
// the first other character. 0 when no digits.
double valText(std::string_view text);

// ROUND(value, decimals), half away from zero on the decimal digits;
// negative decimals round to tens, hundreds, ...
double roundHalfAway(double value, int decimals);

}  // namespace pos::expr
