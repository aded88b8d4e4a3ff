// Recursive descent, one function per precedence level, lowest first:
//   or     := and { .OR. and }
//   and    := not { .AND. not }
//   not    := (.NOT. | !) not | cmp
//   cmp    := sum { (= == <> != # < <= > >= $) sum }
//   sum    := prod { (+ | -) prod }
//   prod   := unary { (* | / | %) unary }
//   unary  := (- | +) unary | primary
//   primary:= number | text | logical | name [-> name] | name ( args ) | ( or )
#include <string>

#include "platform/table/expr/expr_error.h"
#include "platform/table/expr/expr_functions.h"
#include "platform/table/expr/expr_lexer.h"
#include "platform/table/expr/expr_node.h"

namespace pos::expr {

namespace {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;
using Kind = Node::Kind;

// Deep enough for any real filter, shallow enough to keep the recursion far
// from the stack limit on hostile input.
constexpr int kMaxDepth = 200;

// ASCII upper case only; names, aliases and function lookups use this form, so letter case in the
// source does not matter.
std::string upperName(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

NodePtr makeNode(Kind kind) {
  auto n = std::make_unique<Node>();
  n->kind = kind;
  return n;
}

// Unary and Not nodes pass a null r and get one argument. And, Or and Not nodes carry Op::Add,
// which the evaluator never reads for those kinds.
NodePtr makeOp(Kind kind, Op op, NodePtr l, NodePtr r) {
  NodePtr n = makeNode(kind);
  n->op = op;
  n->args.push_back(std::move(l));
  if (r) n->args.push_back(std::move(r));
  return n;
}

class Parser {
 public:
  Parser(std::string_view text, bool routines)
      : text_(text), lexer_(text), routines_(routines) {
    // Reading the first token here keeps the rule that tok_ always holds the current, not yet
    // consumed token.
    advance();
  }

  NodePtr parseAll() {
    NodePtr root = parseOr();
    // Tokens left after a complete expression are errors: "A B" fails at "B".
    if (tok_.kind != Tok::End) unexpected();
    return root;
  }

 private:
  void advance() { tok_ = lexer_.next(); }

  [[noreturn]] void unexpected() const {
    if (tok_.kind == Tok::End) syntaxError(text_, "unexpected end");
    std::string what = "unexpected \"";
    // Text token text has no delimiters, so the message shows the opening delimiter from the
    // source instead.
    what.append(tok_.kind == Tok::Text ? text_.substr(tok_.pos, 1) : tok_.text);
    what.append("\"");
    syntaxError(text_, what);
  }

  void expect(Tok kind) {
    if (tok_.kind != kind) unexpected();
    advance();
  }

  // Counts nesting on every path that recurses back to parseOr or parseNot.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      // The destructor restores the count even when a syntax error unwinds the stack, so only the
      // real nesting depth is counted.
      if (++p_.depth_ > kMaxDepth) syntaxError(p_.text_, "nested too deeply");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  NodePtr parseOr() {
    Depth guard(*this);
    NodePtr l = parseAnd();
    // Each level loops instead of recursing, which makes operators left-associative: A .OR. B .OR.
    // C becomes Or(Or(A, B), C).
    while (tok_.kind == Tok::Or) {
      advance();
      l = makeOp(Kind::Or, Op::Add, std::move(l), parseAnd());
    }
    return l;
  }

  NodePtr parseAnd() {
    NodePtr l = parseNot();
    while (tok_.kind == Tok::And) {
      advance();
      l = makeOp(Kind::And, Op::Add, std::move(l), parseNot());
    }
    return l;
  }

  NodePtr parseNot() {
    // .NOT. binds more loosely than comparisons, so ".NOT. A = B" negates the whole comparison;
    // "!" gives the same token.
    if (tok_.kind != Tok::Not) return parseComparison();
    Depth guard(*this);
    advance();
    return makeOp(Kind::Not, Op::Add, parseNot(), nullptr);
  }

  static bool comparison(Tok t, Op& op) {
    switch (t) {
      case Tok::Eq:
        op = Op::Eq;
        return true;
      case Tok::ExactEq:
        op = Op::ExactEq;
        return true;
      case Tok::Ne:
        op = Op::Ne;
        return true;
      case Tok::Lt:
        op = Op::Lt;
        return true;
      case Tok::Le:
        op = Op::Le;
        return true;
      case Tok::Gt:
        op = Op::Gt;
        return true;
      case Tok::Ge:
        op = Op::Ge;
        return true;
      case Tok::Dollar:
        op = Op::Contains;
        return true;
      default:
        return false;
    }
  }

  NodePtr parseComparison() {
    NodePtr l = parseSum();
    Op op;
    // Comparisons chain left to right: A < B = .T. compares the logical result of A < B with .T.
    while (comparison(tok_.kind, op)) {
      advance();
      l = makeOp(Kind::Binary, op, std::move(l), parseSum());
    }
    return l;
  }

  NodePtr parseSum() {
    NodePtr l = parseProduct();
    while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
      const Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
      advance();
      l = makeOp(Kind::Binary, op, std::move(l), parseProduct());
    }
    return l;
  }

  NodePtr parseProduct() {
    NodePtr l = parseUnary();
    while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
      const Op op = tok_.kind == Tok::Star ? Op::Mul : tok_.kind == Tok::Slash ? Op::Div : Op::Mod;
      advance();
      l = makeOp(Kind::Binary, op, std::move(l), parseUnary());
    }
    return l;
  }

  NodePtr parseUnary() {
    // Unary plus is dropped without any type check, so +X is simply X.
    if (tok_.kind != Tok::Minus && tok_.kind != Tok::Plus) return parsePrimary();
    Depth guard(*this);
    const bool minus = tok_.kind == Tok::Minus;
    advance();
    NodePtr operand = parseUnary();
    if (!minus) return operand;
    // A negative number literal is folded, so "-1" costs nothing per record.
    if (operand->kind == Kind::Literal && operand->literal.isNumber()) {
      operand->literal = Value(-operand->literal.num());
      return operand;
    }
    return makeOp(Kind::Unary, Op::Neg, std::move(operand), nullptr);
  }

  NodePtr parsePrimary() {
    NodePtr n;
    switch (tok_.kind) {
      case Tok::Number:
        n = makeNode(Kind::Literal);
        n->literal = Value(tok_.number);
        advance();
        return n;
      case Tok::Text:
        n = makeNode(Kind::Literal);
        n->literal = Value(tok_.text);
        advance();
        return n;
      case Tok::Logical:
        n = makeNode(Kind::Literal);
        n->literal = Value(tok_.logical);
        advance();
        return n;
      case Tok::LParen:
        advance();
        // Parentheses restart at the lowest level; parseOr's guard counts each pair, so deep
        // nesting hits kMaxDepth.
        n = parseOr();
        expect(Tok::RParen);
        return n;
      case Tok::Name:
        return parseName();
      default:
        unexpected();
    }
  }

  NodePtr parseName() {
    std::string first = upperName(tok_.text);
    advance();
    // A name followed by "(" is a call. Otherwise it is a Name node, either NAME or ALIAS->NAME.
    if (tok_.kind == Tok::LParen) return parseCall(std::move(first));
    NodePtr n = makeNode(Kind::Name);
    if (tok_.kind == Tok::Arrow) {
      advance();
      // A name must follow the arrow: "A->" and "A->1" are syntax errors.
      if (tok_.kind != Tok::Name) unexpected();
      n->alias = std::move(first);
      n->name = upperName(tok_.text);
      advance();
    } else {
      n->name = std::move(first);
    }
    return n;
  }

  NodePtr parseCall(std::string name) {
    Depth guard(*this);
    advance();  // (
    std::vector<NodePtr> args;
    // "F()" gives no arguments; "F(,)" fails because parseOr meets the comma.
    if (tok_.kind != Tok::RParen) {
      args.push_back(parseOr());
      while (tok_.kind == Tok::Comma) {
        advance();
        args.push_back(parseOr());
      }
    }
    expect(Tok::RParen);
    const int count = static_cast<int>(args.size());

    NodePtr n;
    // IIF and IF are not in the table and take exactly three arguments. They become an Iif node so
    // that only one branch is evaluated.
    if (name == "IIF" || name == "IF") {
      if (count != 3) wrongCount("IIF");
      n = makeNode(Kind::Iif);
    } else {
      const FunctionDef* fn = findFunction(name);
      // With routines allowed, any name the table does not resolve, including an ambiguous
      // abbreviation, becomes a Routine node looked up at evaluation. Without routines, it is an
      // error here.
      if (!fn && routines_) {
        n = makeNode(Kind::Routine);
        n->name = std::move(name);
      } else {
        if (!fn) evalError(text_, "Unknown function \"" + name + "\"");
        // The message uses the table's full name even for an abbreviation: "SUBS(X)" reports
        // SUBSTR, which needs 2 or 3 arguments.
        if (count < fn->minArgs || count > fn->maxArgs) wrongCount(fn->name);
        n = makeNode(Kind::Call);
        n->fn = fn;
      }
    }
    for (NodePtr& a : args) n->args.push_back(std::move(a));
    return n;
  }

  [[noreturn]] void wrongCount(std::string_view fn) const {
    evalError(text_, "Wrong number of arguments for " + std::string(fn));
  }

  std::string_view text_;
  Lexer lexer_;
  Token tok_;
  int depth_ = 0;
  bool routines_ = false;
};

}  // namespace

}  // namespace pos::expr

namespace pos {

Expression Expression::parse(std::string_view text, bool routines) {
  Expression e;
  // The Expression keeps its own copy of the text. The lexer's views point into that copy, and
  // every later evaluation error quotes it.
  e.text_ = std::string(text);
  expr::Parser p(e.text_, routines);
  e.root_ = p.parseAll();
  return e;
}

std::optional<std::string> Expression::singleField() const {
  // Gives the upper-case name only when the whole tree is one Name node; "UPPER(NAME)" or "NAME +
  // 1" give nullopt.
  if (!root_ || root_->kind != Node::Kind::Name) return std::nullopt;
  return root_->name;
}

}  // namespace pos
