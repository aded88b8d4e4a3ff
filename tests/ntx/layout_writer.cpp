/*
 * Writes an NTX index file from test entries by its own route, separate from the index's builder.
 * It sorts the entries by key and then record number. Layouter builds a balanced tree of exactly
 * the needed height, and each tree node and free page then gets a file position from the Layout's
 * page order. Node pages are written with their offset arrays and items. Free pages of random
 * bytes are chained into a list, and the header is written last before the file is cut to size.
 * Nodes are numbered in creation order, so node 0 is the root and offsetOf(0) is its page.
 */
#include "layout_writer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <stdexcept>

namespace pos::ntxtest {
namespace {

struct TreeNode {
  std::vector<NtxEntry> keys;
  // A non-leaf has exactly one more child than keys.
  std::vector<size_t> children;  // node indexes; empty in a leaf
};

class Layouter {
 public:
  Layouter(const std::vector<NtxEntry>& sorted, uint16_t perPage)
      : sorted_(sorted), perPage_(perPage) {}

  // A subtree of exactly `height` levels over sorted_[lo, hi): children share
  // the keys evenly, one key between each two.
  size_t make(size_t lo, size_t hi, int height) {
    size_t id = nodes_.size();
    nodes_.emplace_back();
    if (height == 1) {
      nodes_[id].keys.assign(sorted_.begin() + lo, sorted_.begin() + hi);
      return id;
    }
    const size_t size = hi - lo;
    // The most keys one child subtree holds, plus the separator key that follows it.
    const size_t below = capacity(height - 1) + 1;
    size_t m = std::max<size_t>(2, (size + below) / below);
    m = std::min<size_t>(m, perPage_ + 1u);
    if (size + 1 < m) throw std::logic_error("too few keys for the height");
    const size_t spread = size - (m - 1);
    size_t at = lo;
    for (size_t c = 0; c < m; ++c) {
      size_t count = spread / m + (c < spread % m ? 1 : 0);
      size_t child = make(at, at + count, height - 1);
      nodes_[id].children.push_back(child);
      at += count;
      if (c + 1 < m) nodes_[id].keys.push_back(sorted_[at++]);
    }
    return id;
  }

  // Computes (perPage+1)^height - 1, the key count of a full tree; perPage 2 gives 2, 8, 26 for
  // heights 1 to 3.
  size_t capacity(int height) const {
    size_t c = 1;
    for (int i = 0; i < height; ++i) c *= perPage_ + 1u;
    return c - 1;
  }

  // Left public so writeLayout can walk the nodes; a node's position here is its id.
  std::vector<TreeNode> nodes_;

 private:
  const std::vector<NtxEntry>& sorted_;
  uint16_t perPage_;
};

// Both helpers write little-endian, low byte first.
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Takes the entries by value so it sorts its own copy; equal keys are ordered by record number.
uint32_t writeLayout(File& f, uint16_t keySize, std::vector<NtxEntry> entries, const Layout& l) {
  std::sort(entries.begin(), entries.end(), [](const NtxEntry& a, const NtxEntry& b) {
    int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
  const uint16_t itemSize = keySize + 8;
  uint16_t maxKeys = l.maxKeys;
  if (maxKeys == 0) {
    // For 4-byte keys: 1020/14 = 72, less one is 71, then cut to the even 70.
    maxKeys = static_cast<uint16_t>(1020 / (keySize + 10) - 1);
    maxKeys -= maxKeys % 2;
  }
  std::mt19937 rng(l.seed);

  Layouter lay(entries, maxKeys);
  int height = 1;
  while (lay.capacity(height) < entries.size()) ++height;
  lay.make(0, entries.size(), height);
  const size_t pages = lay.nodes_.size() + l.freePages;

  // Position of each page (tree nodes first, then free pages) in the file.
  std::vector<size_t> where(pages);
  std::iota(where.begin(), where.end(), 0);
  if (l.order == PageOrder::RootLast) std::reverse(where.begin(), where.end());
  if (l.order == PageOrder::Shuffled) std::shuffle(where.begin(), where.end(), rng);
  // Page 0 of the file is the header, so position p lands at byte 1024*(1+p).
  auto offsetOf = [&](size_t page) { return static_cast<uint32_t>(1024 * (1 + where[page])); };

  // Items start after the count and maxKeys+1 offsets: for maxKeys 70 that is 2 + 142 = 144.
  const uint16_t base = 2 + 2 * (maxKeys + 1);
  for (size_t id = 0; id < lay.nodes_.size(); ++id) {
    const TreeNode& node = lay.nodes_[id];
    uint8_t p[1024] = {};
    std::vector<uint16_t> slots(maxKeys + 1);
    std::iota(slots.begin(), slots.end(), 0);
    if (l.shuffleSlots) std::shuffle(slots.begin(), slots.end(), rng);
    const size_t n = node.keys.size();
    put16(p, static_cast<uint16_t>(n));
    for (size_t i = 0; i <= maxKeys; ++i) {
      // With junkFreeEntries, slots past the n+1 in use all point at slots[0].
      size_t s = (l.junkFreeEntries && i > n) ? slots[0] : slots[i];
      put16(p + 2 + 2 * i, static_cast<uint16_t>(base + s * itemSize));
    }
    // Item n holds no key, only the rightmost child's page; in a leaf the zeroed page leaves every
    // child offset 0.
    for (size_t i = 0; i <= n; ++i) {
      uint8_t* item = p + base + slots[i] * itemSize;
      if (!node.children.empty()) put32(item, offsetOf(node.children[i]));
      if (i < n) {
        put32(item + 4, node.keys[i].recno);
        std::memcpy(item + 8, node.keys[i].key.data(), keySize);
      }
    }
    f.writeAt(offsetOf(id), p, sizeof p);
  }
  uint32_t freeHead = 0;
  // Each free page starts with the previous head, so the first written ends the list with 0 and
  // the last written becomes the head.
  for (size_t k = 0; k < static_cast<size_t>(l.freePages); ++k) {
    uint8_t p[1024];
    for (auto& b : p) b = static_cast<uint8_t>(rng());
    put32(p, freeHead);
    freeHead = offsetOf(lay.nodes_.size() + k);
    f.writeAt(freeHead, p, sizeof p);
  }

  uint8_t h[1024] = {};
  put16(h, l.signature);
  put16(h + 2, l.counter);
  put32(h + 4, offsetOf(0));
  put32(h + 8, freeHead);
  put16(h + 12, itemSize);
  put16(h + 14, keySize);
  put16(h + 18, maxKeys);
  put16(h + 20, maxKeys / 2);
  std::memcpy(h + 22, "code", 4);
  h[kForeignHeaderByte] = 0xAB;
  f.writeAt(0, h, sizeof h);
  // Cuts away anything past the header and the written pages, such as the tail of a larger earlier
  // file.
  f.truncate(1024 * (1 + pages));
  return offsetOf(0);
}

}  // namespace pos::ntxtest
