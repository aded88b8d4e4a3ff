// The rule lists as data, and the fast matcher against a plain loop over
// every rule on names built around every prefix.
#include "batch/category_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "batch/category_matcher.h"
#include "shop/demo_catalog.h"
#include "expected_codes.h"

namespace pos::testing {
namespace {

// Rules are numbered from 1 without gaps, and the count per category code must match the table.
// Rule 42 alone tests the barcode, from position 9, for 00000. Every other rule tests the name
// from position 1 over its prefix's length, except rule 96: its length of 7 exceeds its
// 6-character prefix "JAMBU ", so a seventh character must exist. Rules 165 and 166 differ only by
// letter O against digit 0.
TEST(CategoryRules, ListsHoldWhatTheShopAgreedOn) {
  const std::map<std::string, int> perCode = {{"9001", 20}, {"9002", 18}, {"9003", 3}, {"9005", 8},
                                              {"9006", 26}, {"9007", 2},  {"9008", 2}, {"9009", 37},
                                              {"9010", 19}, {"9011", 11}, {"9014", 1}, {"9015", 28},
                                              {"9016", 1},  {"9017", 5},  {"9018", 1}};
  std::map<std::string, int> counted;
  int expectedNumber = 1;
  for (const ItemRule& r : itemRules()) {
    EXPECT_EQ(r.number, expectedNumber++);
    ++counted[std::string(r.code)];
    if (r.number == 42) {
      EXPECT_EQ(r.field, RuleField::Barcode);
      EXPECT_EQ(r.from, 9);
      EXPECT_EQ(r.prefix, "00000");
    } else {
      EXPECT_EQ(r.field, RuleField::Name);
      EXPECT_EQ(r.from, 1);
      EXPECT_EQ(r.length, r.number == 96 ? 7 : int(r.prefix.size())) << r.number;
    }
  }
  EXPECT_EQ(itemRules().size(), 182u);
  EXPECT_EQ(counted, perCode);
  EXPECT_EQ(groupPrefixes().size(), 37u);
  EXPECT_EQ(itemRules()[95].prefix, "JAMBU ");
  EXPECT_EQ(itemRules()[164].prefix, "IGCO");
  EXPECT_EQ(itemRules()[165].prefix, "IGC0");
}

// Pads or cuts s to exactly width characters, as a fixed-width table field holds it.
std::string field(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// For every name, barcode and width, the fast matcher must give the same rule numbers in the same
// order as the plain loop. Narrow widths make long prefixes fall off the field end, where
// plainRuleHolds refuses a text shorter than from plus length minus one. The final count guards
// against inputs that make the comparison trivial.
TEST(CategoryMatcher, FindsExactlyTheRulesAPlainLoopFinds) {
  // Every prefix, cut short by one, followed by a blank, a letter or a
  // digit, in lower case, and the demo shop's names; fields of several widths.
  std::vector<std::string> names;
  for (const ItemRule& r : itemRules()) {
    std::string p(r.prefix);
    // Each prefix is tried whole, extended, cut by one character and shifted by a leading X, so
    // that cases just inside and just outside a rule are both covered.
    for (std::string n : {p, p + " X", p + "X", p + "0", p.substr(0, p.size() - 1), "X" + p}) {
      names.push_back(n);
      for (char& c : n) c = char(std::tolower((unsigned char)c));
      names.push_back(n);
    }
  }
  for (const DemoItem& d : demoCatalog()) names.emplace_back(d.name);
  // The first and fourth barcodes hold 00000 at positions 9 to 13 for rule 42. The third is too
  // short to reach there, and the last two test the empty and the longer cases.
  const std::vector<std::string> barcodes = {
      "8991234500000", "8991234500001", "12345678000", "1234567800000", "", "00000000000000000000"};
  const CategoryMatcher& m = CategoryMatcher::standard();
  std::vector<const ItemRule*> got;
  size_t matches = 0;
  for (size_t width : {4u, 6u, 7u, 12u, 30u}) {
    for (const auto& n : names) {
      for (const auto& b : barcodes) {
        const std::string name = field(n, width);
        std::vector<int> plain;
        for (const ItemRule& r : itemRules())
          if (plainRuleHolds(r, name, b)) plain.push_back(r.number);
        m.matchItem(name, b, got);
        std::vector<int> fast;
        for (const ItemRule* r : got) fast.push_back(r->number);
        ASSERT_EQ(fast, plain) << "\"" << name << "\" / \"" << b << "\"";
        matches += fast.size();
      }
    }
  }
  EXPECT_GT(matches, 10000u);
}

// groupMatches is case sensitive and anchored at the start. The upper-case prefix alone or
// followed by more text matches; its lower-case form and a leading blank do not.
TEST(CategoryMatcher, GroupTestIsAPrefixTestOnAnyListedPrefix) {
  const CategoryMatcher& m = CategoryMatcher::standard();
  for (std::string_view p : groupPrefixes()) {
    std::string s(p);
    EXPECT_TRUE(m.groupMatches(s)) << s;
    EXPECT_TRUE(m.groupMatches(s + "X ANAK")) << s;
    std::string lower = s;
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    EXPECT_FALSE(m.groupMatches(lower)) << lower;
    EXPECT_FALSE(m.groupMatches(" " + s)) << s;
  }
  EXPECT_TRUE(m.groupMatches("TOPIX"));
  EXPECT_TRUE(m.groupMatches("CD BAYI"));
  EXPECT_FALSE(m.groupMatches("CD BOY"));
  EXPECT_FALSE(m.groupMatches("TEMPAT"));  // "TEMPAT B" needs its B
  EXPECT_FALSE(m.groupMatches(""));
}

}  // namespace
}  // namespace pos::testing
