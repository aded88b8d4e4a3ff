#pragma once
/// @file
/// The dynamic value that routines take and return: NIL, character (bytes in
/// code page 437), number, logical or date.
#include <string>
#include <string_view>
#include <variant>

#include <posconsole/date.h>

namespace pos {

/// A value of one of the five types; implicitly made from text, numbers,
/// logicals and dates, so that `{Value("Halo"), 3}` is an argument list.
class Value {
 public:
  /// The five types, in the order of their type letters U C N L D:
  /// NIL, character, number (a double), logical and date.
  enum class Type { Nil, Char, Number, Logical, Date };

  /// NIL.
  Value() = default;
  /// A character value of the bytes of `s`.
  Value(std::string s) : v_(std::move(s)) {}
  /// A character value of the bytes of `s`.
  Value(std::string_view s) : v_(std::string(s)) {}
  /// A character value of the bytes of `s`.
  Value(const char* s) : v_(std::string(s)) {}
  /// A number.
  Value(double n) : v_(n) {}
  /// A number.
  Value(int n) : v_(static_cast<double>(n)) {}
  /// A number.
  Value(long n) : v_(static_cast<double>(n)) {}
  /// A logical value.
  Value(bool b) : v_(b) {}
  /// A date (the empty date too).
  Value(pos::Date d) : v_(d) {}

  /// The value's type.
  Type type() const { return static_cast<Type>(v_.index()); }
  /// Whether the value is NIL.
  bool isNil() const { return type() == Type::Nil; }
  /// Whether the value is a character value.
  bool isChar() const { return type() == Type::Char; }
  /// Whether the value is a number.
  bool isNumber() const { return type() == Type::Number; }
  /// Whether the value is a logical value.
  bool isLogical() const { return type() == Type::Logical; }
  /// Whether the value is a date.
  bool isDate() const { return type() == Type::Date; }

  /// @name Typed access
  /// A wrong type is an error for the general error handling: a pos::Error
  /// of kind WrongArgument is thrown.
  /// @{
  const std::string& str() const;  ///< the text of a character value
  double num() const;              ///< a number
  bool logical() const;            ///< a logical value
  pos::Date date() const;          ///< a date
  /// @}

  /// @name Lenient access
  /// For optional arguments: the fallback when NIL or another type.
  /// @{
  std::string strOr(std::string_view fallback) const;  ///< the text, or `fallback`
  double numOr(double fallback) const;                 ///< the number, or `fallback`
  bool logicalOr(bool fallback) const;                 ///< the logical, or `fallback`
  /// @}

  /// One-letter type as the suite's TYPE()/VALTYPE() give it: U C N L D.
  char typeLetter() const;

  /// Values are equal when of one type and equal in it (texts byte for
  /// byte, numbers exactly).
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, std::string, double, bool, pos::Date> v_;
};

/// A readable literal of a value, as the toolkit command prints results:
/// "text", 12.5, .T., NIL, 2024-03-05 (the empty date 0000-00-00).
std::string toLiteral(const Value& v);

}  // namespace pos
