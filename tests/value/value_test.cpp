/*
 * Tests the dynamic Value, which holds nil, text, a number, a logical or a date, reported as the
 * letter U, C, N, L or D. The typed accessors throw a non-retryable RtError that names the
 * expected and the actual type. The ...Or accessors return a fallback instead. Equality needs the
 * same type, and toLiteral writes each kind in its source form.
 */
#include "platform/value/value.h"

#include <gtest/gtest.h>

#include "platform/runtime/error.h"

namespace pos {
namespace {

TEST(Value, TypedAccessReturnsWhatWasStored) {
  EXPECT_EQ(Value("abc").str(), "abc");
  EXPECT_EQ(Value(std::string_view("xy")).str(), "xy");
  EXPECT_EQ(Value(7).num(), 7.0);
  // int and long both become the number type and read back as doubles.
  EXPECT_EQ(Value(7L).num(), 7.0);
  EXPECT_EQ(Value(-2.5).num(), -2.5);
  EXPECT_TRUE(Value(true).logical());
  EXPECT_EQ(Value(Date::fromYmd(2024, 3, 5)).date(), Date::fromYmd(2024, 3, 5));
}

TEST(Value, TypeLetters) {
  EXPECT_EQ(Value().typeLetter(), 'U');
  EXPECT_EQ(Value("").typeLetter(), 'C');
  EXPECT_EQ(Value(0).typeLetter(), 'N');
  EXPECT_EQ(Value(false).typeLetter(), 'L');
  EXPECT_EQ(Value(Date{}).typeLetter(), 'D');
}

TEST(Value, WrongTypeIsAnArgumentErrorNamingBothTypes) {
  struct Case {
    Value v;
    std::function<void(const Value&)> access;
    std::string description;
  };
  // The message names the expected kind in words and the actual kind by its type letter.
  const Case cases[] = {
      {Value("12"), [](const Value& v) { v.num(); }, "Argument error: expected a number, got C"},
      {Value(12), [](const Value& v) { v.str(); },
       "Argument error: expected a character value, got N"},
      {Value(), [](const Value& v) { v.logical(); },
       "Argument error: expected a logical value, got U"},
      {Value(true), [](const Value& v) { v.date(); }, "Argument error: expected a date, got L"},
  };
  for (const Case& c : cases) {
    try {
      c.access(c.v);
      ADD_FAILURE() << "no error for " << c.description;
    } catch (const RtError& e) {
      EXPECT_EQ(e.description, c.description);
      // A type mismatch is marked as not retryable.
      EXPECT_FALSE(e.canRetry);
    }
  }
}

TEST(Value, LenientAccessFallsBackOnNilAndOtherTypes) {
  EXPECT_EQ(Value().strOr("x"), "x");
  EXPECT_EQ(Value(3).strOr("x"), "x");
  EXPECT_EQ(Value("a").strOr("x"), "a");
  EXPECT_EQ(Value().numOr(4), 4);
  EXPECT_EQ(Value("5").numOr(4), 4);
  EXPECT_EQ(Value(5).numOr(4), 5);
  EXPECT_TRUE(Value().logicalOr(true));
  // A number is not a logical, so the fallback is used even though the number is zero.
  EXPECT_TRUE(Value(0).logicalOr(true));
  EXPECT_FALSE(Value(false).logicalOr(true));
}

TEST(Value, EqualityNeedsSameTypeAndContent) {
  // Numbers compare by value, so int 1 equals 1.0. Text "1" and the number 1 differ, and so do nil
  // and false.
  EXPECT_EQ(Value(1), Value(1.0));
  EXPECT_FALSE(Value("1") == Value(1));
  EXPECT_FALSE(Value() == Value(false));
  EXPECT_EQ(Value(), Value());
}

TEST(Value, Literals) {
  struct Case {
    Value v;
    const char* literal;
  };
  // Numbers take numberText's form, logicals are .T. and .F., nil is NIL, and dates are
  // year-month-day with zeros for the empty date.
  const Case cases[] = {
      {Value("text"), "\"text\""},
      {Value(""), "\"\""},
      {Value(12.5), "12.5"},
      {Value(3), "3"},
      {Value(-1), "-1"},
      {Value(0.1 + 0.2), "0.3"},
      {Value(-0.0), "0"},
      {Value(1e15), "1000000000000000"},
      {Value(true), ".T."},
      {Value(false), ".F."},
      {Value(), "NIL"},
      {Value(Date::fromYmd(2024, 3, 5)), "2024-03-05"},
      {Value(Date{}), "0000-00-00"},
  };
  for (const Case& c : cases) EXPECT_EQ(toLiteral(c.v), c.literal);
}

}  // namespace
}  // namespace pos
