/*
 * Checks indexKeyBytes, which writes a Value into exactly keySize key bytes using the given number
 * of decimals. Texts are cut or padded with spaces, and dates become YYYYMMDD, or spaces when
 * empty. Numbers become fixed-point digits padded with zeros, and a number too wide for the width
 * fills it with a single repeated character. A key expression evaluated through a NameResolver
 * feeds the same encoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/table/expr/expression.h"
#include "test_support.h"

namespace pos {
namespace {

struct KeyCase {
  Value value;
  size_t keySize;
  int decimals;
  std::string expected;
};

TEST(IndexKeyBytes, Forms) {
  const std::vector<KeyCase> cases = {
      {Value("B002"), 4, 0, "B002"},     {Value("AB"), 4, 0, "AB  "},
      {Value("ABCDEF"), 4, 0, "ABCD"},   {Value(Date::fromYmd(2024, 3, 5)), 8, 0, "20240305"},
      {Value(Date{}), 8, 0, "        "}, {Value(true), 1, 0, "T"},
      {Value(false), 1, 0, "F"},         {Value(12.5), 8, 2, "00012.50"},
      {Value(0), 8, 2, "00000.00"},      {Value(-12.5), 8, 2, ",,,+*.',"},
      {Value(-0.001), 8, 2, "00000.00"}, {Value(2.675), 6, 2, "002.68"},
      {Value(-7), 4, 0, ",,,%"},         {Value(42), 5, 0, "00042"},
      {Value(123456), 4, 0, "9999"},     {Value(-123456), 4, 0, "####"},
      {Value(1e9), 8, 2, "99999.99"},    {Value(), 3, 0, "   "},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(indexKeyBytes(c.value, c.keySize, c.decimals), c.expected)
        << toLiteral(c.value) << " N(" << c.keySize << "," << c.decimals << ")";
  }
}

// The point of the numeric form: unsigned byte order of the keys is the
// numeric order of the values, across signs and magnitudes.
TEST(IndexKeyBytes, NumberKeysSortInNumericOrder) {
  const std::vector<double> sorted = {-999.99, -100, -12.5, -12.49, -1, -0.01, 0,
                                      0.01,    0.5,  1,     9.99,   10, 12.5,  999.99};
  std::vector<std::string> keys;
  // Every value goes through the same N(7,2) form, so only the encoding decides the order.
  for (double v : sorted) keys.push_back(indexKeyBytes(Value(v), 7, 2));
  for (size_t i = 1; i < keys.size(); ++i) {
    const auto& a = keys[i - 1];
    const auto& b = keys[i];
    // The bytes are compared as unsigned, because plain char may be signed.
    EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                             [](char x, char y) {
                                               return static_cast<unsigned char>(x) <
                                                      static_cast<unsigned char>(y);
                                             }))
        << sorted[i - 1] << " -> \"" << a << "\" should sort before " << sorted[i] << " -> \"" << b
        << "\"";
  }
}

TEST(IndexKeyBytes, ConcatenatedKeyExpression) {
  struct Fields : NameResolver {
    std::optional<Value> lookup(std::string_view, std::string_view name) override {
      if (name == "KODE") return Value("K1  ");
      if (name == "TGL") return Value(Date::fromYmd(2023, 12, 1));
      return std::nullopt;
    }
  } names;
  const Value v = Expression::parse("KODE+DTOS(TGL)").eval(names);
  // The key is 4 bytes of "K1  " plus 8 date digits, which exactly fills a width of 12.
  EXPECT_EQ(indexKeyBytes(v, 12, 0), "K1  20231201");
}

}  // namespace
}  // namespace pos
