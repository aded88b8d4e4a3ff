/*
 * Sorts the rules once into two kinds: rules on the name that start at its first character go into
 * a trie keyed by their prefixes, each carrying the rule's position, and all other rules are kept
 * to be tested one by one. matchItem gathers hits from both and sorts them by rule number.
 */
#include "batch/category_matcher.h"

#include <algorithm>

namespace pos {

CategoryMatcher::CategoryMatcher(std::span<const std::string_view> groupPrefixes,
                                 std::span<const ItemRule> rules)
    : rules_(rules) {
  for (auto p : groupPrefixes) groups_.add(p, 0);
  for (uint32_t i = 0; i < rules.size(); ++i) {
    const ItemRule& r = rules[i];
    if (r.field == RuleField::Name && r.from == 1)
      names_.add(r.prefix, i);
    else
      others_.push_back(i);
  }
}

const CategoryMatcher& CategoryMatcher::standard() {
  // Built on first use and shared by every later call.
  static const CategoryMatcher m(groupPrefixes(), itemRules());
  return m;
}

void CategoryMatcher::matchItem(std::string_view name, std::string_view barcode,
                                std::vector<const ItemRule*>& out) const {
  out.clear();
  names_.forEachPrefixOf(name, [&](uint32_t i) {
    // A rule may compare more characters than its prefix has.
    if (name.size() >= size_t(rules_[i].length)) out.push_back(&rules_[i]);
  });
  for (uint32_t i : others_)
    if (ruleHolds(rules_[i], name, barcode)) out.push_back(&rules_[i]);
  // Trie hits and tested rules arrive interleaved, so more than one hit needs sorting by rule
  // number.
  if (out.size() > 1)
    std::sort(out.begin(), out.end(),
              [](const ItemRule* a, const ItemRule* b) { return a->number < b->number; });
}

}  // namespace pos
