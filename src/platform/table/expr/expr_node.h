#pragma once
// The parsed form of an expression: an immutable tree, built once and walked
// for every evaluation. Names are stored upper case, functions resolved, so
// evaluation does no lookups of its own beyond the NameResolver.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/expr/expression.h"

namespace pos::expr {

struct FunctionDef;

enum class Op : uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Neg,
  // Comparisons from here on; they give logicals.
  Eq,       // prefix test on texts
  ExactEq,  // ==
  Ne,       // not Eq
  Lt,
  Le,
  Gt,
  Ge,
  Contains,  // $
};

// The operator as written in messages.
const char* opSymbol(Op op);

}  // namespace pos::expr

namespace pos {

struct Expression::Node {
  enum class Kind : uint8_t { Literal, Name, Unary, Binary, And, Or, Not, Call, Iif, Routine };

  Kind kind = Kind::Literal;
  expr::Op op = expr::Op::Add;                    // Unary, Binary
  Value literal;                                  // Literal
  std::string alias;                              // Name: upper case, empty for the current area
  std::string name;                               // Name, Routine: upper case
  const expr::FunctionDef* fn = nullptr;          // Call
  std::vector<std::unique_ptr<const Node>> args;  // operands or arguments, in order
};

}  // namespace pos
