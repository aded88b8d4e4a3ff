#pragma once
// Key expressions of NTX files and the filter texts of the toolkit: field
// names (with or without alias->), literals, +, -, *, /, comparisons (= is the
// prefix test), .AND., .OR., .NOT./!, parentheses and the functions keys and
// filters use (SUBSTR/SUBS, LEFT, RIGHT, UPPER, LOWER, TRIM/RTRIM, LTRIM,
// ALLTRIM, STR, VAL, DTOS, DTOC, CTOD, LEN, IIF). Names ignore letter case.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace pos {

// Gives names their values while an expression is evaluated.
class NameResolver {
 public:
  virtual ~NameResolver() = default;
  // A field of the given alias (empty: the current area) or, failing that, a
  // variable; nullopt when nothing of that name exists.
  virtual std::optional<Value> lookup(std::string_view alias, std::string_view name) = 0;
  // Date format for DTOC/CTOD.
  virtual std::string dateFormat() { return "dd/mm/yyyy"; }
};

class Expression {
 public:
  // Parse errors are RtErrors whose description holds the expression text.
  static Expression parse(std::string_view text);
  Value eval(NameResolver& names) const;
  const std::string& text() const { return text_; }
  // When the whole expression is one field name (possibly with alias), that name.
  std::optional<std::string> singleField() const;

  struct Node;

 private:
  std::string text_;
  std::shared_ptr<const Node> root_;
};

// The bytes of an index key for a value: character values as they are (cut or
// blank-padded to keySize), dates as YYYYMMDD (blanks when empty), logicals
// T/F, numbers in the zero-filled, complemented-when-negative form of NTX.
std::string indexKeyBytes(const Value& v, size_t keySize, int decimals);

}  // namespace pos
