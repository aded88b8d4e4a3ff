// Browse columns call the program's routines by name from expressions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/table/expr/expression.h"
#include "test_support.h"

namespace pos {
namespace {

// Knows one routine, SEEKSTKT, that doubles its number argument.
class RoutineResolver : public testing::MapResolver {
 public:
  std::vector<std::string> calls;
  std::optional<Value> callRoutine(std::string_view name, const std::vector<Value>& args) override {
    std::string call(name);
    for (const auto& a : args) call += " " + toLiteral(a);
    calls.push_back(call);
    if (name != "SEEKSTKT") return std::nullopt;
    return Value(args.empty() ? 0.0 : args[0].num() * 2);
  }
};

TEST(ExpressionRoutines, UnknownNamesCallRoutinesOnlyWhenAllowed) {
  RoutineResolver names;
  names.values = {{"M_SKU", Value(21)}};
  struct Case {
    const char* text;
    Value expected;
    std::vector<std::string> calls;
  } cases[] = {
      {"seekstkt(m_sku)", Value(42), {"SEEKSTKT 21"}},
      {"SeekStkT(m_sku + 1) + 1", Value(45), {"SEEKSTKT 22"}},
      // Built-in functions still win over routines of the same name.
      {"STR(seekstkt(1), 3)", Value("  2"), {"SEEKSTKT 1"}},
      {"seekstkt()", Value(0), {"SEEKSTKT"}},
      // Evaluated lazily like any operand: the routine runs only when needed.
      {"IIF(.F., seekstkt(1), 7)", Value(7), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    names.calls.clear();
    EXPECT_EQ(Expression::parse(c.text, true).eval(names), c.expected);
    EXPECT_EQ(names.calls, c.calls);
    // Keys and filters are parsed without routines: the name is refused at once.
    EXPECT_THROW(Expression::parse(c.text), RtError);
  }
}

TEST(ExpressionRoutines, ARoutineTheProgramLacksFailsWhenEvaluated) {
  RoutineResolver names;
  Expression e = Expression::parse("NOSUCH(1)", true);
  try {
    e.eval(names);
    FAIL() << "no error";
  } catch (const RtError& err) {
    EXPECT_EQ(err.description, "Unknown function \"NOSUCH\" in expression \"NOSUCH(1)\"");
  }
}

}  // namespace
}  // namespace pos
