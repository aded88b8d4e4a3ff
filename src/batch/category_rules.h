#pragma once
// The two fixed rule lists of the category job: the group-name prefixes of
// pass 1 and the ordered item rules of pass 2. Both are part of the program;
// nothing reads them from a file.
#include <cstddef>
#include <span>
#include <string_view>

namespace pos {

// The item field a rule looks at.
enum class RuleField { Name, Barcode };  // M_NAMA, M_URT

// A rule holds when the `length` characters of the field starting at
// character `from` (counted from 1) begin with `prefix`. A field too short to
// hold those characters never matches. Comparison is byte by byte and
// case-sensitive; blanks in the prefix count.
struct ItemRule {
  int number;
  RuleField field;
  int from;
  std::string_view prefix;
  int length;
  std::string_view code;
};

// Every group whose name begins with one of these gets this code in pass 1.
inline constexpr std::string_view kGroupRuleCode = "9006";
// What every item gets first.
inline constexpr std::string_view kDefaultCode = "9999";

std::span<const std::string_view> groupPrefixes();
std::span<const ItemRule> itemRules();  // in rule order, numbers 1..182

// The plain test of one rule against the item's fields, as stated above.
bool ruleHolds(const ItemRule& rule, std::string_view name, std::string_view barcode);

}  // namespace pos
