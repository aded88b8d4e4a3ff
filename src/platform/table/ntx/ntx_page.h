#pragma once
// One 1024-byte key page, read and changed through its offset array.
//
//   0                 u16   n, keys in the page
//   2                 u16 × (max+1)  offsets of the item slots, in key order:
//                     entries 0..n-1 keys, entry n the extra item (last child
//                     only), entries n+1..max free slots
//   2 + 2×(max+1)     (max+1) item slots of itemSize bytes:
//                     u32 left child offset (0 in a leaf), u32 recno, key bytes
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/ntx/ntx_format.h"

namespace pos::ntx {

struct Geometry {
  uint16_t maxKeys = 0;
  uint16_t itemSize = 0;
  uint16_t keySize = 0;
  static Geometry of(const NtxHeaderInfo& h) { return {h.maxKeys, h.itemSize, h.keySize}; }
};

// A page as a plain list, for changes that rewrite whole pages.
struct NodeItem {
  uint32_t child = 0;
  uint32_t recno = 0;
  std::string key;
};
struct Node {
  std::vector<NodeItem> items;
  uint32_t last = 0;  // child after the last key (the extra item's pointer)
  uint32_t child(size_t i) const { return i < items.size() ? items[i].child : last; }
  void setChild(size_t i, uint32_t off) { (i < items.size() ? items[i].child : last) = off; }
};

class NtxPage {
 public:
  explicit NtxPage(const Geometry& g) : g_(g) { bytes_.fill(0); }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  const Geometry& geometry() const { return g_; }

  // What a reader relies on; empty when the page can be read safely.
  std::string readProblem() const;

  int count() const { return get16(bytes_.data()); }
  uint16_t slot(int i) const { return get16(bytes_.data() + 2 + 2 * i); }
  uint32_t child(int i) const { return get32(bytes_.data() + slot(i)); }
  uint32_t recno(int i) const { return get32(bytes_.data() + slot(i) + 4); }
  std::string_view key(int i) const {
    return {reinterpret_cast<const char*>(bytes_.data() + slot(i) + 8), g_.keySize};
  }
  // Decided by item 0's left pointer (the extra item's when the page is empty).
  bool isLeaf() const { return child(0) == 0; }

  // Canonical empty page: n = 0, offset i = slotBase + i × itemSize.
  void initFresh();
  // Adds a key after the last one of a page being filled from scratch.
  void append(uint32_t child, uint32_t recno, std::string_view key);
  void setChild(int i, uint32_t off);

  // Before an in-place change: the used entries must be distinct slots; free
  // entries that are not are given the unused slots. Returns what is wrong.
  std::string prepareForUpdate();
  // Shifts offset-array entries, not item bytes; the new item takes the slot
  // of the first free entry. Needs count() < maxKeys.
  void insertItem(int pos, uint32_t child, uint32_t recno, std::string_view key);
  // The removed item's slot becomes the first free entry.
  void removeItem(int pos);

  Node toNode() const;
  void fromNode(const Node& n);

 private:
  void setSlot(int i, uint16_t off) { put16(bytes_.data() + 2 + 2 * i, off); }
  void writeItem(uint16_t off, uint32_t child, uint32_t recno, std::string_view key);

  Geometry g_;
  std::array<uint8_t, kPageSize> bytes_;
};

// First item at or after (key, recno) in a page; the first after it when `upper`.
int findItem(const NtxPage& p, std::string_view key, uint32_t recno, bool upper);

}  // namespace pos::ntx
