/*
 * Builds the trie one node per new byte as prefixes are added, and answers whether any added
 * prefix begins a text.
 */
#include "batch/prefix_trie.h"

#include <algorithm>

namespace pos {

void PrefixTrie::add(std::string_view prefix, uint32_t tag) {
  uint32_t node = 0;
  for (unsigned char c : prefix) {
    uint32_t next = child(node, c);
    if (next == 0) {
      next = uint32_t(nodes_.size());
      // The new node's index is taken before the append, and the edge reference only after it,
      // because emplace_back may move every node.
      nodes_.emplace_back();
      auto& edges = nodes_[node].edges;
      edges.insert(std::upper_bound(edges.begin(), edges.end(), std::make_pair(c, 0u),
                                    [](const auto& a, const auto& b) { return a.first < b.first; }),
                   {c, next});
      if (node == 0) rootChildren_[c] = next;
    }
    node = next;
  }
  nodes_[node].tags.push_back(tag);
}

// The walk is not cut short at the first match, so it costs as much as a full forEachPrefixOf.
bool PrefixTrie::anyPrefixOf(std::string_view text) const {
  bool any = false;
  forEachPrefixOf(text, [&](uint32_t) { any = true; });
  return any;
}

}  // namespace pos
