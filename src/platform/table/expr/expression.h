#pragma once
// Key expressions of NTX files and the filter texts of the toolkit: field
// names (with or without alias->), literals, +, -, *, /, comparisons (= is the
// prefix test), .AND., .OR., .NOT./!, parentheses and the functions keys and
// filters use (SUBSTR/SUBS, LEFT, RIGHT, UPPER, LOWER, TRIM/RTRIM, LTRIM,
// ALLTRIM, STR, VAL, DTOS, DTOC, CTOD, LEN, IIF). Names ignore letter case.
//
// Also: == (exact), <> != # (not =), < <= > >= (texts byte by byte as
// unsigned, a prefix before the longer text), $ (contained in), * / %
// (division by zero gives 0), unary minus, and the functions IF, EMPTY, ABS,
// INT, ROUND, MIN, MAX, SPACE, REPLICATE, AT, PADL, PADR, PADC, CHR, ASC,
// YEAR, MONTH, DAY. A function name of four or more letters may be cut short
// (SUBS, REPL). STR without decimals shows none; width defaults to 10.
// Every error is an RtError with operation "expression" whose description
// holds the expression text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace pos {

// Gives names their values while an expression is evaluated.
class NameResolver {
 public:
  virtual ~NameResolver() = default;
  // A field of the given alias (empty: the current area) or, failing that, a
  // variable; nullopt when nothing of that name exists. Alias and name come
  // in upper case.
  virtual std::optional<Value> lookup(std::string_view alias, std::string_view name) = 0;
  // Date format for DTOC/CTOD.
  virtual std::string dateFormat() { return "dd/mm/yyyy"; }
  // A public routine of the program called from an expression parsed with
  // routines allowed; the name comes in upper case. nullopt when there is no
  // such routine.
  virtual std::optional<Value> callRoutine(std::string_view name, const std::vector<Value>& args) {
    (void)name, (void)args;
    return std::nullopt;
  }
};

class Expression {
 public:
  // Parse errors are RtErrors whose description holds the expression text.
  // With `routines`, a call of a name that is no built-in function is a call
  // of a program routine through the resolver (browse columns may call
  // lookups); keys and filters leave it off, so a typo fails when parsed.
  static Expression parse(std::string_view text, bool routines = false);
  Value eval(NameResolver& names) const;
  const std::string& text() const { return text_; }
  // When the whole expression is one field name (possibly with alias), that
  // name in upper case without the alias.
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

// The key length a value gives of itself: a number's key takes whatever
// length the file holds (`stored`). An index whose file holds another length
// was made on other fields.
size_t keyLengthOf(const Value& v, size_t stored);

}  // namespace pos
