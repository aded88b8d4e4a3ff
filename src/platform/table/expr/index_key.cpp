// Key bytes of NTX indexes. Keys compare as unsigned bytes over the whole key
// size, so each type is written in a form whose byte order is its value order.
// Numbers: |value| with exactly `decimals` decimals, zero-filled on the left
// to the key size; a negative one then has each byte c replaced by 0x5C - c
// ('0' -> ',', '9' -> '#', '.' stays), which puts it before every positive
// key and reverses the order among negatives. Zero is never negative.
#include "platform/table/expr/expression.h"
#include "platform/value/decimal.h"

namespace pos {

namespace {

std::string fitted(std::string s, size_t keySize) {
  s.resize(keySize, ' ');
  return s;
}

// The widest magnitude the key can hold, e.g. "99999.99" for N(8,2): a
// number too wide for its key sorts at the end of its sign instead of being
// cut into a wrong place.
std::string widest(size_t keySize, int decimals) {
  std::string s(keySize, '9');
  const size_t fraction = static_cast<size_t>(decimals);
  if (decimals > 0 && fraction < keySize) s[keySize - fraction - 1] = '.';
  return s;
}

std::string numberKey(double v, size_t keySize, int decimals) {
  if (decimals < 0) decimals = 0;
  const DecimalDigits d = roundDecimal(v, decimals);
  std::string digits = d.whole;
  if (decimals > 0) digits.append(".").append(d.fraction);
  std::string s;
  if (!d.finite || digits.size() > keySize) {
    s = widest(keySize, decimals);
  } else {
    s.assign(keySize - digits.size(), '0');
    s += digits;
  }
  // NaN has no order; it goes with the positives.
  if (d.negative || (!d.finite && v < 0)) {
    for (char& c : s) {
      if (c != '.') c = static_cast<char>(0x5C - c);
    }
  }
  return s;
}

}  // namespace

std::string indexKeyBytes(const Value& v, size_t keySize, int decimals) {
  switch (v.type()) {
    case Value::Type::Char:
      return fitted(v.str(), keySize);
    case Value::Type::Date:
      return fitted(toDtos(v.date()), keySize);
    case Value::Type::Logical:
      return fitted(v.logical() ? "T" : "F", keySize);
    case Value::Type::Number:
      return numberKey(v.num(), keySize, decimals);
    case Value::Type::Nil:
      break;
  }
  return std::string(keySize, ' ');
}

size_t keyLengthOf(const Value& v, size_t stored) {
  if (v.isChar()) return v.str().size();
  if (v.isDate()) return 8;
  if (v.isLogical()) return 1;
  return stored;
}

}  // namespace pos
