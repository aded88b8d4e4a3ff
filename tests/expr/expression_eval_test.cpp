/*
 * Checks the expression language end to end: each case is parsed with Expression::parse, evaluated
 * against a MapResolver holding fixed field values, and the resulting Value is compared with the
 * expected one. Some tests also read the resolver's record of lookups, change its date format, or
 * reuse one parsed Expression while the field values change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/error.h"
#include "platform/table/expr/expression.h"
#include "test_support.h"

namespace pos {
namespace {

struct Case {
  const char* text;
  Value expected;
};

class ExpressionEval : public ::testing::Test {
 protected:
  ExpressionEval() {
    names.values = {
        {"M_NAMA", Value("SGM 400G  ")},
        {"M_KODE", Value("A01 ")},
        {"M_STOK", Value(5)},
        {"M_HARGA", Value(12.5)},
        {"TGL", Value(Date::fromYmd(2024, 3, 5))},
        {"NOTGL", Value(Date{})},
        {"LUNAS", Value(true)},
        {"MASTPOS->M_URT", Value("8991234")},
    };
  }

  // Each case is parsed and evaluated afresh. An RtError is reported with its description and the
  // loop moves on, so one bad case does not hide the rest.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      Value got;
      try {
        got = Expression::parse(c.text).eval(names);
      } catch (const RtError& e) {
        ADD_FAILURE() << "error: " << e.description;
        continue;
      }
      EXPECT_EQ(got, c.expected);
    }
  }

  testing::MapResolver names;
};

TEST_F(ExpressionEval, LiteralsAndNames) {
  check({
      {"12", Value(12)},
      {"12.5", Value(12.5)},
      {".5", Value(0.5)},
      {"\"ab c\"", Value("ab c")},
      {"'say \"hi\"'", Value("say \"hi\"")},
      {"[it's]", Value("it's")},
      {"\"\"", Value("")},
      {".T.", Value(true)},
      {".f.", Value(false)},
      {".y.", Value(true)},
      {".N.", Value(false)},
      {"M_STOK", Value(5)},
      {"m_nama", Value("SGM 400G  ")},
      {"mastpos->m_urt", Value("8991234")},
      {"MastPos -> M_Urt", Value("8991234")},
  });
}

TEST_F(ExpressionEval, Arithmetic) {
  // Operators of one level group left to right, so 12 / 4 / 3 is 3 / 3 = 1. Division or modulo by
  // zero gives 0. A date plus or minus a number moves by days: 5 March 2024 minus 5 crosses the
  // leap day to 29 February. A date minus a date counts days: 31 + 29 + 4 = 64.
  check({
      {"1 + 2 * 3", Value(7)},
      {"(1 + 2) * 3", Value(9)},
      {"10 - 4 - 3", Value(3)},
      {"12 / 4 / 3", Value(1)},
      {"7 % 4", Value(3)},
      {"-M_STOK + 1", Value(-4)},
      {"- -2", Value(2)},
      {"2 * -3", Value(-6)},
      {"M_HARGA * 2", Value(25)},
      {"M_STOK / 0", Value(0)},
      {"M_STOK % 0", Value(0)},
      {"TGL + 1", Value(Date::fromYmd(2024, 3, 6))},
      {"30 + TGL", Value(Date::fromYmd(2024, 4, 4))},
      {"TGL - 5", Value(Date::fromYmd(2024, 2, 29))},
      {"TGL - CTOD(\"01/01/2024\")", Value(64)},
  });
}

TEST_F(ExpressionEval, TextOperators) {
  // Text minus text moves the left side's trailing spaces to the end, so "AB  " - "CD " is "ABCD"
  // plus 2 + 1 = 3 spaces. $ tests case-sensitive containment, and the empty text is contained in
  // any text.
  check({
      {"M_KODE + \"X\"", Value("A01 X")},
      {"M_KODE + DTOS(TGL)", Value("A01 20240305")},
      {"\"AB  \" - \"CD \"", Value("ABCD   ")},
      {"\"    \" - \"CD\"", Value("CD    ")},
      {"\"AB\" - \"CD\"", Value("ABCD")},
      {"\"SG\" $ M_NAMA", Value(true)},
      {"\"sg\" $ M_NAMA", Value(false)},
      {"\"\" $ M_NAMA", Value(true)},
  });
}

// "=" on texts is the prefix test; "==" is exact; <> != # negate "=".
TEST_F(ExpressionEval, TextEquality) {
  // The left side must begin with the right side, so "SG" = "SGM" fails because the right side is
  // longer. A right side with more trailing spaces than M_NAMA fails for the same reason.
  check({
      {"M_NAMA = \"SGM\"", Value(true)},
      {"M_NAMA = \"sgm\"", Value(false)},
      {"M_NAMA = \"\"", Value(true)},
      {"\"SG\" = \"SGM\"", Value(false)},
      {"M_NAMA = \"SGM 400G    \"", Value(false)},
      {"M_NAMA == \"SGM\"", Value(false)},
      {"M_NAMA == \"SGM 400G  \"", Value(true)},
      {"\"ABC\" <> \"AB\"", Value(false)},
      {"\"ABC\" != \"ABD\"", Value(true)},
      {"\"AB\" # \"ABC\"", Value(true)},
      {"\"\" = \"\"", Value(true)},
  });
}

TEST_F(ExpressionEval, Ordering) {
  // Texts compare as unsigned bytes, so a prefix sorts first and "B" sorts after "ABC". The empty
  // date sorts before any date.
  check({
      {"\"AB\" < \"ABC\"", Value(true)},
      {"\"ABC\" > \"AB\"", Value(true)},
      {"\"B\" > \"ABC\"", Value(true)},
      {"\"Z\" < \"\x80\"", Value(true)},  // code page 437 letters sort after ASCII
      {"\"AB\" <= \"AB\"", Value(true)},
      {"\"AB\" >= \"AC\"", Value(false)},
      {"M_STOK > 0", Value(true)},
      {"M_STOK >= 5.0001", Value(false)},
      {"M_STOK = 5", Value(true)},
      {"M_STOK == 5", Value(true)},
      {"M_STOK <> 5", Value(false)},
      {"NOTGL < TGL", Value(true)},
      {"TGL = CTOD(\"05/03/2024\")", Value(true)},
      {".F. < .T.", Value(true)},
      {"LUNAS = .T.", Value(true)},
  });
}

TEST_F(ExpressionEval, LogicAndPrecedence) {
  // .AND. binds tighter than .OR., and .NOT. binds tighter than .AND. (.not. .f. .and. .f. is
  // false) but looser than a comparison. A digit followed directly by .AND. still reads as a
  // number and then the operator.
  check({
      {"M_STOK > 0 .AND. M_NAMA = \"SGM\"", Value(true)},
      {"M_STOK > 9 .or. M_NAMA = \"SGM\"", Value(true)},
      {".T. .OR. .F. .AND. .F.", Value(true)},
      {"(.T. .OR. .F.) .AND. .F.", Value(false)},
      {".NOT. M_STOK > 9", Value(true)},
      {"!LUNAS .OR. .T.", Value(true)},
      {"! .T. .AND. .F.", Value(false)},
      {".not. .f. .and. .f.", Value(false)},
      {"M_STOK + 1 = 6", Value(true)},
      {"M_STOK=5.AND.M_STOK=5", Value(true)},
  });
}

// The right-hand side must not be evaluated once the result is known: filters
// guard a lookup with a test in front of it.
TEST_F(ExpressionEval, AndOrIifEvaluateOnlyWhatIsNeeded) {
  check({
      {".F. .AND. NOSUCH", Value(false)},
      {".T. .OR. NOSUCH", Value(true)},
      {"IIF(M_STOK > 0, \"ada\", NOSUCH)", Value("ada")},
      {"iif(.F., NOSUCH, 2)", Value(2)},
      {"IF(LUNAS, 1, 2)", Value(1)},
  });
  // Every lookup is recorded in names.asked, so the absence of NOSUCH shows that the skipped
  // operands were never evaluated.
  for (const std::string& asked : names.asked) EXPECT_NE(asked, "NOSUCH");
}

TEST_F(ExpressionEval, TextFunctions) {
  // SUBSTR treats a start of 0 as 1, counts a negative start back from the end, and clips a length
  // that runs past the text. PADC puts the odd extra pad on the right: 5 - 2 = 3, split 1 left and
  // 2 right.
  check({
      {"SUBSTR(\"ABCDEF\", 2, 3)", Value("BCD")},
      {"SUBSTR(\"ABCDEF\", 4)", Value("DEF")},
      {"SUBSTR(\"ABCDEF\", 7)", Value("")},
      {"SUBSTR(\"ABCDEF\", 5, 10)", Value("EF")},
      {"SUBSTR(\"ABCDEF\", 0, 2)", Value("AB")},
      {"SUBSTR(\"ABCDEF\", -2)", Value("EF")},
      {"SUBS(M_NAMA, 1, 3)", Value("SGM")},
      {"LEFT(\"ABC\", 2)", Value("AB")},
      {"LEFT(\"ABC\", 9)", Value("ABC")},
      {"RIGHT(\"ABC\", 2)", Value("BC")},
      {"RIGHT(\"ABC\", 0)", Value("")},
      {"UPPER(\"abz\x82\")", Value("ABZ\x82")},
      {"LOWER(\"ABz\")", Value("abz")},
      {"TRIM(M_NAMA)", Value("SGM 400G")},
      {"RTRIM(\"  a  \")", Value("  a")},
      {"LTRIM(\"  a  \")", Value("a  ")},
      {"ALLTRIM(\"  a b  \")", Value("a b")},
      {"LEN(M_NAMA)", Value(10)},
      {"SPACE(3)", Value("   ")},
      {"REPLICATE(\"ab\", 3)", Value("ababab")},
      {"AT(\"CD\", \"ABCDCD\")", Value(3)},
      {"AT(\"X\", \"ABC\")", Value(0)},
      {"PADL(\"7\", 3, \"0\")", Value("007")},
      {"PADR(\"ab\", 4)", Value("ab  ")},
      {"PADC(\"ab\", 5, \"*\")", Value("*ab**")},
      {"CHR(65) + CHR(201)", Value("A\xC9")},
      {"ASC(\"\xC9\")", Value(201)},
      {"ASC(\"\")", Value(0)},
      {"EMPTY(\"   \")", Value(true)},
      {"EMPTY(M_KODE)", Value(false)},
      {"EMPTY(0) .AND. EMPTY(NOTGL) .AND. EMPTY(.F.)", Value(true)},
      {"EMPTY(TGL)", Value(false)},
  });
}

TEST_F(ExpressionEval, NumberFunctions) {
  // STR defaults to width 10 with no decimals and rounds halves away from zero, so 12.5 gives 13.
  // -0.004 shows no minus sign, and a value too wide for the field becomes stars. VAL stops at the
  // first character that is not part of a number, a comma included. INT cuts toward zero.
  check({
      {"STR(12)", Value("        12")},
      {"STR(12.5)", Value("        13")},
      {"STR(-12.5, 6, 1)", Value(" -12.5")},
      {"STR(2.675, 5, 2)", Value(" 2.68")},
      {"STR(-0.004, 5, 2)", Value(" 0.00")},
      {"STR(12345, 4)", Value("****")},
      {"STR(M_STOK, 3)", Value("  5")},
      {"VAL(\"  -12.5abc\")", Value(-12.5)},
      {"VAL(\".5\")", Value(0.5)},
      {"VAL(\"abc\")", Value(0)},
      {"VAL(\"1,5\")", Value(1)},
      {"ABS(-3)", Value(3)},
      {"INT(-3.7)", Value(-3)},
      {"INT(3.7)", Value(3)},
      {"ROUND(2.5, 0)", Value(3)},
      {"ROUND(-2.5, 0)", Value(-3)},
      {"ROUND(1.005, 2)", Value(1.01)},
      {"ROUND(1250, -2)", Value(1300)},
      {"MAX(M_STOK, 7)", Value(7)},
      {"MIN(M_STOK, 7)", Value(5)},
      {"MAX(TGL, NOTGL)", Value(Date::fromYmd(2024, 3, 5))},
  });
}

TEST_F(ExpressionEval, DateFunctions) {
  check({
      {"DTOS(TGL)", Value("20240305")},
      {"DTOS(NOTGL)", Value("        ")},
      {"DTOC(TGL)", Value("05/03/2024")},
      {"CTOD(\"29/02/2024\")", Value(Date::fromYmd(2024, 2, 29))},
      {"CTOD(\"31/02/2024\")", Value(Date{})},
      {"YEAR(TGL) * 10000 + MONTH(TGL) * 100 + DAY(TGL)", Value(20240305)},
      {"YEAR(NOTGL)", Value(0)},
  });
  // DTOC and CTOD follow the resolver's dateFormat, so with "mm/dd/yy" the text "03/05/24" is 5
  // March 2024.
  names.format = "mm/dd/yy";
  check({
      {"DTOC(TGL)", Value("03/05/24")},
      {"CTOD(\"03/05/24\")", Value(Date::fromYmd(2024, 3, 5))},
  });
}

TEST_F(ExpressionEval, ParsedOnceEvaluatedPerRecord) {
  const Expression e = Expression::parse("UPPER(M_KODE) + DTOS(TGL)");
  const std::vector<std::pair<const char*, Date>> records = {
      {"b1", Date::fromYmd(2020, 1, 2)}, {"c2", Date{}}, {"A3", Date::fromYmd(1999, 12, 31)}};
  // The empty date turns into eight spaces, so "c2" gives "C2" padded to the same width as the
  // other keys.
  const std::vector<Value> keys = {Value("B120200102"), Value("C2        "), Value("A319991231")};
  for (size_t i = 0; i < records.size(); ++i) {
    names.values["M_KODE"] = Value(records[i].first);
    names.values["TGL"] = Value(records[i].second);
    EXPECT_EQ(e.eval(names), keys[i]) << i;
  }
  EXPECT_EQ(e.text(), "UPPER(M_KODE) + DTOS(TGL)");
}

TEST_F(ExpressionEval, ResolverGetsUpperCaseNames) {
  Expression::parse("m_kode + Mastpos->m_Urt").eval(names);
  // Names reach the resolver upper-cased, with the alias joined to the field by "->".
  EXPECT_EQ(names.asked, (std::vector<std::string>{"M_KODE", "MASTPOS->M_URT"}));
}

TEST(ExpressionSingleField, OnlyForOneName) {
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"BARCODE", "BARCODE"},          {"  m_kode ", "M_KODE"},
      {"mastpos->m_urt", "M_URT"},     {"(BARCODE)", "BARCODE"},
      {"UPPER(M_NAMA)", std::nullopt}, {"KODE+DTOS(TGL)", std::nullopt},
      {"\"BARCODE\"", std::nullopt},   {"-M_STOK", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    // A name is returned only for a bare field, which may be parenthesised or padded with spaces,
    // and any alias is dropped. Functions, operators and literals give nullopt.
    EXPECT_EQ(Expression::parse(text).singleField(), want) << text;
  }
}

}  // namespace
}  // namespace pos
