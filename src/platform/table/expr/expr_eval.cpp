/*
 * Evaluates a parsed expression tree by recursion over its nodes and returns a Value.
 * Expression::eval makes one Evaluator per call. That Evaluator resolves names and routines
 * through the NameResolver and hands each Call node's evaluated arguments to the function's impl
 * through CallArgs. Binary nodes send comparisons to compare and arithmetic to the number, text
 * and date cases in binary; any other pairing of types throws a mismatch that gives both type
 * letters. .AND. and .OR. short-circuit, and IIF evaluates only the branch it picks.
 */
#include "platform/table/expr/expr_eval.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/table/expr/expr_error.h"
#include "platform/table/expr/expr_functions.h"

namespace pos::expr {

namespace {

using Kind = Expression::Node::Kind;

// Dates move by whole days, truncated toward zero: date + 2.9 adds 2 days and date - 1.5 subtracts
// 1.
int wholeDays(double n) { return static_cast<int>(std::trunc(n)); }

// Texts order byte by byte as unsigned bytes, a shorter text before a longer
// one that begins with it. (Only "=" and its negation use the prefix rule.)
int compareTexts(const std::string& l, const std::string& r) {
  const size_t n = std::min(l.size(), r.size());
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(l[i]);
    const auto b = static_cast<unsigned char>(r[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // Once the common part matches, the shorter text sorts first: "AB" against "ABC" gives -1, and
  // equal texts give 0.
  return l.size() == r.size() ? 0 : (l.size() < r.size() ? -1 : 1);
}

template <class T>
int threeWay(T a, T b) {
  // Needs only operator<, so the same code serves doubles, day counts and bools.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Maps a three-way result onto a comparison operator. Any operator not listed gives false; compare
// handles Contains before this is reached.
bool ordered(Op op, int c) {
  switch (op) {
    case Op::Lt:
      return c < 0;
    case Op::Le:
      return c <= 0;
    case Op::Gt:
      return c > 0;
    case Op::Ge:
      return c >= 0;
    case Op::Eq:
    case Op::ExactEq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    default:
      return false;
  }
}

// "AB  " - "CD" is "ABCD  ": the left text's trailing blanks move to the end.
std::string textMinus(const std::string& l, const std::string& r) {
  // Example: l "AB  ", r "CD" gives end 1 and kept 2, so the result is "AB" + "CD" + two blanks.
  // An all-blank l gives kept 0, which is r followed by all of l's blanks.
  const size_t end = l.find_last_not_of(' ');
  const size_t kept = end == std::string::npos ? 0 : end + 1;
  std::string out;
  out.reserve(l.size() + r.size());
  out.append(l, 0, kept).append(r).append(l.size() - kept, ' ');
  return out;
}

}  // namespace

const char* opSymbol(Op op) {
  switch (op) {
    case Op::Add:
      return "+";
    case Op::Sub:
      return "-";
    case Op::Mul:
      return "*";
    case Op::Div:
      return "/";
    case Op::Mod:
      return "%";
    case Op::Neg:
      return "-";
    case Op::Eq:
      return "=";
    case Op::ExactEq:
      return "==";
    case Op::Ne:
      return "<>";
    case Op::Lt:
      return "<";
    case Op::Le:
      return "<=";
    case Op::Gt:
      return ">";
    case Op::Ge:
      return ">=";
    case Op::Contains:
      return "$";
  }
  return "?";
}

void Evaluator::fail(std::string_view what) const { evalError(text_, what); }

// Builds `Type mismatch for "OP" (L, R)` from each operand's type letter; fail then appends the
// expression text.
void Evaluator::mismatch(Op op, const Value& l, const Value& r) const {
  std::string what = "Type mismatch for \"";
  what += opSymbol(op);
  what += "\" (";
  what += l.typeLetter();
  what += ", ";
  what += r.typeLetter();
  what += ")";
  fail(what);
}

Value Evaluator::eval(const Expression::Node& n) {
  switch (n.kind) {
    case Kind::Literal:
      return n.literal;
    case Kind::Name: {
      // An empty alias means the current area; when an alias is given, the error shows it as
      // ALIAS->NAME.
      std::optional<Value> v = names_.lookup(n.alias, n.name);
      if (!v) {
        std::string what = "Unknown name \"";
        if (!n.alias.empty()) what.append(n.alias).append("->");
        what.append(n.name).append("\"");
        fail(what);
      }
      return std::move(*v);
    }
    case Kind::Unary: {
      Value v = eval(*n.args[0]);
      if (!v.isNumber()) {
        std::string what = "Type mismatch for unary \"-\" (";
        what += v.typeLetter();
        what += ")";
        fail(what);
      }
      // The parser builds Unary nodes only for minus, so negation is the only unary case needed
      // here.
      return Value(-v.num());
    }
    case Kind::Binary: {
      // Both operands are evaluated, left first, before any type check, so arithmetic and
      // comparisons never short-circuit.
      const Value l = eval(*n.args[0]);
      const Value r = eval(*n.args[1]);
      return binary(n.op, l, r);
    }
    case Kind::And:
      return Value(logicalOperand(*n.args[0], ".AND.") && logicalOperand(*n.args[1], ".AND."));
    case Kind::Or:
      return Value(logicalOperand(*n.args[0], ".OR.") || logicalOperand(*n.args[1], ".OR."));
    case Kind::Not:
      return Value(!logicalOperand(*n.args[0], ".NOT."));
    case Kind::Iif:
      // The condition must be logical. Only args[1] or args[2] is evaluated, so the branch not
      // taken is never run and cannot fail.
      return eval(*n.args[logicalOperand(*n.args[0], "IIF") ? 1 : 2]);
    case Kind::Call: {
      // A fixed array is enough because the parser checked the count against the entry's maxArgs,
      // and no table entry allows more than kMaxArgs.
      std::array<Value, kMaxArgs> values;
      const int count = static_cast<int>(n.args.size());
      for (int i = 0; i < count; ++i) values[i] = eval(*n.args[i]);
      return n.fn->impl(CallArgs(*n.fn, values.data(), count, *this));
    }
    case Kind::Routine: {
      std::vector<Value> values;
      values.reserve(n.args.size());
      for (const auto& a : n.args) values.push_back(eval(*a));
      // Routine nodes come only from parsing with routines allowed; an unknown routine fails here,
      // at evaluation, not at parse time.
      std::optional<Value> v = names_.callRoutine(n.name, values);
      if (!v) fail("Unknown function \"" + n.name + "\"");
      return std::move(*v);
    }
  }
  return Value();
}

bool Evaluator::logicalOperand(const Expression::Node& n, const char* op) {
  const Value v = eval(n);
  if (!v.isLogical()) {
    std::string what = "Type mismatch for ";
    what += op;
    what += " (";
    what += v.typeLetter();
    what += ")";
    fail(what);
  }
  return v.logical();
}

Value Evaluator::binary(Op op, const Value& l, const Value& r) {
  // Relies on the enum order: every Op from Eq onward, Contains included, gives a logical through
  // compare.
  if (op >= Op::Eq) return Value(compare(op, l, r));
  if (l.isNumber() && r.isNumber()) {
    const double a = l.num(), b = r.num();
    switch (op) {
      case Op::Add:
        return Value(a + b);
      case Op::Sub:
        return Value(a - b);
      case Op::Mul:
        return Value(a * b);
      case Op::Div:
        // Division or modulo by zero gives 0 instead of an infinity or NaN.
        return Value(b == 0 ? 0.0 : a / b);
      case Op::Mod:
        return Value(b == 0 ? 0.0 : std::fmod(a, b));
      default:
        break;
    }
  } else if (l.isChar() && r.isChar()) {
    if (op == Op::Add) {
      std::string s;
      s.reserve(l.str().size() + r.str().size());
      s.append(l.str()).append(r.str());
      return Value(std::move(s));
    }
    if (op == Op::Sub) return Value(textMinus(l.str(), r.str()));
  } else if (l.isDate() && r.isNumber()) {
    if (op == Op::Add) return Value(l.date() + wholeDays(r.num()));
    if (op == Op::Sub) return Value(l.date() - wholeDays(r.num()));
  } else if (l.isNumber() && r.isDate()) {
    if (op == Op::Add) return Value(r.date() + wholeDays(l.num()));
  } else if (l.isDate() && r.isDate()) {
    if (op == Op::Sub) return Value(static_cast<double>(l.date() - r.date()));
  }
  // Reached for every unhandled pairing, such as text * text or number - date.
  mismatch(op, l, r);
}

bool Evaluator::compare(Op op, const Value& l, const Value& r) {
  if (op == Op::Contains) {
    if (!l.isChar() || !r.isChar()) mismatch(op, l, r);
    // Tests whether the left text occurs in the right one: "B" $ "ABC" is true, and an empty left
    // text is always found.
    return r.str().find(l.str()) != std::string::npos;
  }
  if (l.type() != r.type()) {
    // NIL equals only NIL; it has no order.
    if ((l.isNil() || r.isNil()) && (op == Op::Eq || op == Op::ExactEq || op == Op::Ne)) {
      return op == Op::Ne;
    }
    mismatch(op, l, r);
  }
  switch (l.type()) {
    case Value::Type::Char:
      if (op == Op::Eq || op == Op::Ne) {
        // "=" and "<>" on texts test whether the left text begins with the right one. "ABC" = "AB"
        // is true, "AB" = "ABC" is false, and an empty right text matches anything. "==" goes on
        // to compareTexts, so it needs exact equality.
        const bool prefix = l.str().starts_with(r.str());
        return op == Op::Eq ? prefix : !prefix;
      }
      return ordered(op, compareTexts(l.str(), r.str()));
    case Value::Type::Number:
      return ordered(op, threeWay(l.num(), r.num()));
    case Value::Type::Date:
      // Dates compare by their day number.
      return ordered(op, threeWay(l.date().day, r.date().day));
    case Value::Type::Logical:
      return ordered(op, threeWay(l.logical(), r.logical()));
    case Value::Type::Nil:
      // Two NILs are equal; an ordering operator on NIL falls through to the mismatch below.
      if (op == Op::Eq || op == Op::ExactEq) return true;
      if (op == Op::Ne) return false;
      break;
  }
  mismatch(op, l, r);
}

}  // namespace pos::expr

namespace pos {

Value Expression::eval(NameResolver& names) const {
  // An Expression whose tree was never built fails with a message instead of being dereferenced.
  if (!root_) expr::evalError(text_, "Empty expression");
  expr::Evaluator ev(names, text_);
  return ev.eval(*root_);
}

}  // namespace pos
