#pragma once
// The dynamic value that routines take and return: NIL, character (bytes in
// code page 437), number, logical or date.
#include <string>
#include <string_view>
#include <variant>

#include <posconsole/date.h>

namespace pos {

class Value {
 public:
  enum class Type { Nil, Char, Number, Logical, Date };

  Value() = default;
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(long n) : v_(static_cast<double>(n)) {}
  Value(bool b) : v_(b) {}
  Value(pos::Date d) : v_(d) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isChar() const { return type() == Type::Char; }
  bool isNumber() const { return type() == Type::Number; }
  bool isLogical() const { return type() == Type::Logical; }
  bool isDate() const { return type() == Type::Date; }

  // Typed access; a wrong type is an error for the general error handling.
  const std::string& str() const;
  double num() const;
  bool logical() const;
  pos::Date date() const;

  // Lenient access for optional arguments: the fallback when NIL or another type.
  std::string strOr(std::string_view fallback) const;
  double numOr(double fallback) const;
  bool logicalOr(bool fallback) const;

  // One-letter type as the suite's TYPE()/VALTYPE() give it: U C N L D.
  char typeLetter() const;

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, std::string, double, bool, pos::Date> v_;
};

// A readable literal of a value, as the toolkit command prints results:
// "text", 12.5, .T., NIL, 2024-03-05.
std::string toLiteral(const Value& v);

}  // namespace pos
