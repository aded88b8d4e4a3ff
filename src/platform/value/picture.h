#pragma once
// Pictures (the suite's TRANSFORM) and plain number texts (STR).
//
// A picture is an optional function part "@..." ended by the first blank,
// then a template. Functions: "E" exchanges comma and point in a number's
// output, "!" upper-cases a text; others are ignored.
//
// Number templates: "9" and "#" are digit positions; the number is rounded
// half away from zero to the digit positions after the first ".", and shown
// right-aligned in the positions before it. A minus sign takes the position
// just before the first digit. "," separates thousands where a digit stands
// on its left, and is a blank (or the minus) elsewhere. Other characters are
// written as they stand. A number that does not fit shows "*" in every digit
// position, separators and other characters kept ("*,***").
//
// Text templates: "!" takes one byte upper-cased; "X", "9", "#", "A", "N"
// take one byte as it is; other characters are inserted as they stand. Bytes
// past the template are dropped, missing ones are blanks.
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace pos {

// Dates show in `dateFormat`, logicals as "T"/"F", NIL as "".
std::string transform(const Value& v, std::string_view picture,
                      std::string_view dateFormat = "mm/dd/yy");

// STR: right-aligned in `width` with `decimals` places, rounded half away
// from zero; `width` asterisks when it does not fit; "" for a width below 1.
std::string strNumber(double n, int width = 10, int decimals = 0);

// The default display of a number: whole numbers without a point, others
// without trailing zeros, no padding ("12", "-1", "12.5").
std::string numberText(double n);

}  // namespace pos
