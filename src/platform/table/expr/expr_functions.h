#pragma once
// The functions that key expressions and filters may call. Each takes its
// evaluated arguments; IIF/IF are not here because they evaluate lazily and
// are a node kind of their own.
#include <string_view>

#include "platform/table/expr/expr_eval.h"

namespace pos::expr {

struct FunctionDef;

// The arguments of one call, with typed access that fails with a message
// naming the function and the argument.
class CallArgs {
 public:
  CallArgs(const FunctionDef& fn, Value* values, int count, Evaluator& ev)
      : fn_(fn), v_(values), n_(count), ev_(ev) {}

  int count() const { return n_; }
  bool has(int i) const { return i < n_; }
  const Value& operator[](int i) const { return v_[i]; }
  const std::string& text(int i) const;
  double number(int i) const;
  Date date(int i) const;
  // A whole number argument (counts, positions), truncated toward zero and
  // clamped to the int range.
  int integer(int i) const;
  Evaluator& evaluator() const { return ev_; }
  [[noreturn]] void wrong(int i, char expected) const;

 private:
  const FunctionDef& fn_;
  Value* v_;
  int n_;
  Evaluator& ev_;
};

using FunctionImpl = Value (*)(const CallArgs&);

struct FunctionDef {
  std::string_view name;
  int minArgs;
  int maxArgs;
  FunctionImpl impl;
};

constexpr int kMaxArgs = 3;

// By upper-case name; as in the language, a name of four or more letters may
// abbreviate one function (SUBS for SUBSTR). nullptr when unknown or ambiguous.
const FunctionDef* findFunction(std::string_view upperName);

// The longest text a function may build; longer results are errors rather
// than runaway allocations.
constexpr size_t kMaxTextLength = 65535;

// Implementations, by family.
Value fnSubstr(const CallArgs& a);
Value fnLeft(const CallArgs& a);
Value fnRight(const CallArgs& a);
Value fnUpper(const CallArgs& a);
Value fnLower(const CallArgs& a);
Value fnRtrim(const CallArgs& a);
Value fnLtrim(const CallArgs& a);
Value fnAlltrim(const CallArgs& a);
Value fnLen(const CallArgs& a);
Value fnSpace(const CallArgs& a);
Value fnReplicate(const CallArgs& a);
Value fnAt(const CallArgs& a);
Value fnPadl(const CallArgs& a);
Value fnPadr(const CallArgs& a);
Value fnPadc(const CallArgs& a);
Value fnChr(const CallArgs& a);
Value fnAsc(const CallArgs& a);
Value fnEmpty(const CallArgs& a);

Value fnStr(const CallArgs& a);
Value fnVal(const CallArgs& a);
Value fnAbs(const CallArgs& a);
Value fnInt(const CallArgs& a);
Value fnRound(const CallArgs& a);
Value fnMin(const CallArgs& a);
Value fnMax(const CallArgs& a);

Value fnDtos(const CallArgs& a);
Value fnDtoc(const CallArgs& a);
Value fnCtod(const CallArgs& a);
Value fnYear(const CallArgs& a);
Value fnMonth(const CallArgs& a);
Value fnDay(const CallArgs& a);

}  // namespace pos::expr
