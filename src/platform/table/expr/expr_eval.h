#pragma once
// Walks an expression tree. One Evaluator lives for one eval() call; it
// carries the resolver and the text that every error message names.
#include <string_view>

#include "platform/table/expr/expr_node.h"

namespace pos::expr {

class Evaluator {
 public:
  Evaluator(NameResolver& names, std::string_view text) : names_(names), text_(text) {}

  Value eval(const Expression::Node& n);
  NameResolver& names() { return names_; }

  // `WHAT in expression "TEXT"`
  [[noreturn]] void fail(std::string_view what) const;

 private:
  bool logicalOperand(const Expression::Node& n, const char* op);
  Value binary(Op op, const Value& l, const Value& r);
  bool compare(Op op, const Value& l, const Value& r);
  [[noreturn]] void mismatch(Op op, const Value& l, const Value& r) const;

  NameResolver& names_;
  std::string_view text_;
};

}  // namespace pos::expr
