#pragma once
// A byte trie over a fixed set of prefixes: one walk along a text finds every
// prefix the text begins with, at the cost of the text's longest match rather
// than of the number of prefixes.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace pos {

class PrefixTrie {
 public:
  PrefixTrie() : nodes_(1) {}

  // Adds a prefix with a tag; several prefixes may share a tag or a text.
  void add(std::string_view prefix, uint32_t tag);

  // Calls f(tag) for every prefix the text begins with, shortest first.
  template <class F>
  void forEachPrefixOf(std::string_view text, F&& f) const {
    uint32_t node = 0;
    for (uint32_t t : nodes_[0].tags) f(t);
    for (unsigned char c : text) {
      node = child(node, c);
      if (node == 0) return;
      for (uint32_t t : nodes_[node].tags) f(t);
    }
  }

  // True when the text begins with any prefix.
  bool anyPrefixOf(std::string_view text) const;

 private:
  struct Node {
    std::vector<std::pair<unsigned char, uint32_t>> edges;  // sorted by byte
    std::vector<uint32_t> tags;
  };
  // 0 when there is no edge (the root is never a child).
  uint32_t child(uint32_t node, unsigned char c) const {
    if (node == 0) return rootChildren_[c];  // the widest node: every first letter
    for (const auto& [b, to] : nodes_[node].edges) {
      if (b == c) return to;
      if (b > c) break;
    }
    return 0;
  }
  std::vector<Node> nodes_;
  std::array<uint32_t, 256> rootChildren_{};
};

}  // namespace pos
