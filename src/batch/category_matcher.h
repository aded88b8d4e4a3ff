#pragma once
// The rule lists made fast: the group test and the item-rule lookup of the
// category job answer from precomputed tries instead of testing every rule.
#include <span>
#include <string_view>
#include <vector>

#include "batch/category_rules.h"
#include "batch/prefix_trie.h"

namespace pos {

class CategoryMatcher {
 public:
  CategoryMatcher(std::span<const std::string_view> groupPrefixes, std::span<const ItemRule> rules);

  // The matcher over the job's own lists.
  static const CategoryMatcher& standard();

  // True when the group name begins with one of the group prefixes.
  bool groupMatches(std::string_view groupName) const { return groups_.anyPrefixOf(groupName); }

  // Replaces `out` with every rule that holds for the item, in rule order;
  // each of them is a lock and a write for the job. `name` and `barcode` are
  // the whole field values as stored.
  void matchItem(std::string_view name, std::string_view barcode,
                 std::vector<const ItemRule*>& out) const;

 private:
  std::span<const ItemRule> rules_;
  PrefixTrie groups_;
  PrefixTrie names_;              // rules on the name from its first character
  std::vector<uint32_t> others_;  // any other rule, tested as it stands
};

}  // namespace pos
