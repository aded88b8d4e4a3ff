/*
 * Reads the alternatives of Value's variant. The strict getters return the held item or throw an
 * RtError of kind WrongArgument naming the expected type and the letter actually held. The "Or"
 * getters return a fallback instead. typeLetter gives one letter per type, and toLiteral writes a
 * value as source-like text.
 */
#include "platform/value/value.h"

#include "platform/runtime/error.h"
#include "platform/value/decimal.h"

namespace pos {
namespace {

const char* typeName(char letter) {
  switch (letter) {
    case 'C':
      return "a character value";
    case 'N':
      return "a number";
    case 'L':
      return "a logical value";
    case 'D':
      return "a date";
    default:
      return "NIL";
  }
}

// The message names the expected type in words but the actual type only by its letter, as in
// "expected a number, got C"; a NIL argument shows "U".
[[noreturn]] void wrongType(char expected, char got) {
  throw RtError(std::string("Argument error: expected ") + typeName(expected) + ", got " + got,
                "argument").as(ErrorKind::WrongArgument);
}

}  // namespace

const std::string& Value::str() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  // wrongType never returns, so the function needs no return after it.
  wrongType('C', typeLetter());
}

double Value::num() const {
  if (auto* n = std::get_if<double>(&v_)) return *n;
  wrongType('N', typeLetter());
}

bool Value::logical() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  wrongType('L', typeLetter());
}

Date Value::date() const {
  if (auto* d = std::get_if<Date>(&v_)) return *d;
  wrongType('D', typeLetter());
}

// This never throws: NIL or any other type gives the fallback.
std::string Value::strOr(std::string_view fallback) const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  return std::string(fallback);
}

double Value::numOr(double fallback) const {
  if (auto* n = std::get_if<double>(&v_)) return *n;
  return fallback;
}

bool Value::logicalOr(bool fallback) const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return fallback;
}

char Value::typeLetter() const {
  switch (type()) {
    case Type::Char:
      return 'C';
    case Type::Number:
      return 'N';
    case Type::Logical:
      return 'L';
    case Type::Date:
      return 'D';
    case Type::Nil:
      break;
  }
  // NIL maps to 'U', which is also the letter strict getters report for it.
  return 'U';
}

// The empty date prints as 0000-00-00: as wide as a real date, and year 0
// never names a real one, so it cannot be misread.
std::string toLiteral(const Value& v) {
  switch (v.type()) {
    case Value::Type::Nil:
      return "NIL";
    case Value::Type::Char:
      return '"' + v.str() + '"';
    case Value::Type::Number:
      // The number text is read at 15 significant digits, with no exponent and no trailing zeros.
      return plainNumber(v.num());
    case Value::Type::Logical:
      return v.logical() ? ".T." : ".F.";
    case Value::Type::Date: {
      Date d = v.date();
      if (d.empty()) return "0000-00-00";
      std::string s = toDtos(d);
      // toDtos gives yyyymmdd, and dashes are put between its pieces to make yyyy-mm-dd.
      return s.substr(0, 4) + '-' + s.substr(4, 2) + '-' + s.substr(6, 2);
    }
  }
  return {};
}

}  // namespace pos
