/*
 * Checks the error descriptions from Expression parsing and evaluation. errorOf parses and
 * evaluates in one step, so syntax errors and evaluation errors arrive through the same catch.
 * Each RtError caught there must carry the operation "expression". The fixture's MapResolver holds
 * one text, one number and one date name, which the type-mismatch cases rely on. Further tests
 * cover the nesting limit, function abbreviations, and an error thrown by a resolver passing
 * through untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/error.h"
#include "platform/table/expr/expression.h"
#include "test_support.h"

namespace pos {
namespace {

struct ErrorCase {
  const char* text;
  const char* description;  // the whole expected description
};

// Returns "(no error)" when nothing throws, so a missing error shows up as a mismatch with the
// expected text; other exception types are not caught and fail the test.
std::string errorOf(std::string_view text, NameResolver& names) {
  try {
    Expression::parse(text).eval(names);
  } catch (const RtError& e) {
    EXPECT_EQ(e.operation, "expression") << text;
    return e.description;
  }
  return "(no error)";
}

class ExpressionErrors : public ::testing::Test {
 protected:
  ExpressionErrors() {
    // One value each of type C, N and D, the letters the mismatch messages use.
    names.values = {{"M_NAMA", Value("SGM")}, {"M_STOK", Value(5)}, {"TGL", Value(Date{})}};
  }
  testing::MapResolver names;
};

TEST_F(ExpressionErrors, SyntaxErrorsNameTheExpression) {
  // The offending token is quoted, and running out of input is reported as "unexpected end", which
  // includes empty text. Both a double quote and a bracket open text that must be closed.
  const std::vector<ErrorCase> cases = {
      {"M_NAMA = ", "Syntax error in expression \"M_NAMA = \": unexpected end"},
      {"", "Syntax error in expression \"\": unexpected end"},
      {"(1 + 2", "Syntax error in expression \"(1 + 2\": unexpected end"},
      {"1 + 2)", "Syntax error in expression \"1 + 2)\": unexpected \")\""},
      {"M_NAMA M_STOK", "Syntax error in expression \"M_NAMA M_STOK\": unexpected \"M_STOK\""},
      {"\"abc", "Syntax error in expression \"\"abc\": unterminated text"},
      {"[abc", "Syntax error in expression \"[abc\": unterminated text"},
      {"1 @ 2", "Syntax error in expression \"1 @ 2\": unexpected \"@\""},
      {".X. = 1", "Syntax error in expression \".X. = 1\": unknown word \".X.\""},
      {"1 .AND 2", "Syntax error in expression \"1 .AND 2\": unexpected \".\""},
      {"A->", "Syntax error in expression \"A->\": unexpected end"},
      {"A->1", "Syntax error in expression \"A->1\": unexpected \"1\""},
      {"SUBSTR(\"A\",)", "Syntax error in expression \"SUBSTR(\"A\",)\": unexpected \")\""},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(errorOf(c.text, names), c.description) << c.text;
}

TEST_F(ExpressionErrors, EvaluationErrorsNameTheExpression) {
  // Names are upper-cased in the message while the quoted expression stays as typed, as with
  // group->g_nama. Operand types appear as letters in parentheses, left operand first.
  const std::vector<ErrorCase> cases = {
      {"XYZ+1", "Unknown name \"XYZ\" in expression \"XYZ+1\""},
      {"group->g_nama", "Unknown name \"GROUP->G_NAMA\" in expression \"group->g_nama\""},
      {"FOO(1)", "Unknown function \"FOO\" in expression \"FOO(1)\""},
      {"SUBSTR(M_NAMA)", "Wrong number of arguments for SUBSTR in expression \"SUBSTR(M_NAMA)\""},
      {"IIF(.T., 1)", "Wrong number of arguments for IIF in expression \"IIF(.T., 1)\""},
      {"M_NAMA + 1", "Type mismatch for \"+\" (C, N) in expression \"M_NAMA + 1\""},
      {"M_STOK = \"5\"", "Type mismatch for \"=\" (N, C) in expression \"M_STOK = \"5\"\""},
      {"TGL + TGL", "Type mismatch for \"+\" (D, D) in expression \"TGL + TGL\""},
      {"M_NAMA * 2", "Type mismatch for \"*\" (C, N) in expression \"M_NAMA * 2\""},
      {"1 $ M_NAMA", "Type mismatch for \"$\" (N, C) in expression \"1 $ M_NAMA\""},
      {"-M_NAMA", "Type mismatch for unary \"-\" (C) in expression \"-M_NAMA\""},
      {"M_STOK .AND. .T.", "Type mismatch for .AND. (N) in expression \"M_STOK .AND. .T.\""},
      {".NOT. M_NAMA", "Type mismatch for .NOT. (C) in expression \".NOT. M_NAMA\""},
      {"IIF(1, 2, 3)", "Type mismatch for IIF (N) in expression \"IIF(1, 2, 3)\""},
      {"UPPER(M_STOK)", "Argument 1 of UPPER must be C, not N in expression \"UPPER(M_STOK)\""},
      {"STR(M_STOK, \"3\")",
       "Argument 2 of STR must be N, not C in expression \"STR(M_STOK, \"3\")\""},
      {"DTOS(M_NAMA)", "Argument 1 of DTOS must be D, not C in expression \"DTOS(M_NAMA)\""},
      {"SPACE(100000)", "Text too long in expression \"SPACE(100000)\""},
      {"REPLICATE(\"ab\", 40000)", "Text too long in expression \"REPLICATE(\"ab\", 40000)\""},
  };
  for (const ErrorCase& c : cases) EXPECT_EQ(errorOf(c.text, names), c.description) << c.text;
}

TEST_F(ExpressionErrors, DeepNestingIsASyntaxErrorNotACrash) {
  // 5000 nested parentheses must give a "nested too deeply" message, not a crash.
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_NE(errorOf(deep, names).find("nested too deeply"), std::string::npos);
  // A run of 5000 '!' prefixes must hit the same limit.
  const std::string negations(5000, '!');
  EXPECT_NE(errorOf(negations + ".T.", names).find("nested too deeply"), std::string::npos);
  // 50 levels stay within the limit and evaluate to 1.
  const std::string fine = std::string(50, '(') + "1" + std::string(50, ')');
  EXPECT_EQ(Expression::parse(fine).eval(names), Value(1));
}

// Four or more letters abbreviate a function; fewer, or an ambiguous start, do not.
TEST_F(ExpressionErrors, FunctionAbbreviations) {
  // Four-letter starts are accepted; the pieces "aa", "b" and "C" join to give "aabC".
  EXPECT_EQ(Expression::parse("REPL('a', 2) + ALLT(' b ') + UPPE('c')").eval(names), Value("aabC"));
  // SUB and PAD have only three letters, too few to abbreviate a function.
  EXPECT_EQ(errorOf("SUB('abc', 1)", names),
            "Unknown function \"SUB\" in expression \"SUB('abc', 1)\"");
  EXPECT_EQ(errorOf("PAD('abc', 1)", names),
            "Unknown function \"PAD\" in expression \"PAD('abc', 1)\"");
}

class ThrowingResolver : public NameResolver {
 public:
  // Every lookup throws, so the test can check that eval passes the resolver's error on with all
  // three fields unchanged, not rewrapped as "expression".
  std::optional<Value> lookup(std::string_view, std::string_view) override {
    throw RtError("Table not open", "read field", "MASTPOS");
  }
};

TEST(ExpressionResolverErrors, PassThroughUnchanged) {
  ThrowingResolver names;
  try {
    Expression::parse("M_NAMA").eval(names);
    FAIL() << "no error";
  } catch (const RtError& e) {
    EXPECT_EQ(e.description, "Table not open");
    EXPECT_EQ(e.operation, "read field");
    EXPECT_EQ(e.subject, "MASTPOS");
  }
}

}  // namespace
}  // namespace pos
