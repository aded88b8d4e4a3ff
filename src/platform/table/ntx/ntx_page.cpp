/*
 * Reads, checks and edits one key page through its offset array. In-place edits move two-byte
 * offsets while item bytes stay in their slots, and whole-page rewrites go through the Node list
 * form. prepareForUpdate must run before insertItem or removeItem on a page read from disk, since
 * both reuse the slot named by the first free entry.
 */
#include "platform/table/ntx/ntx_page.h"

#include <algorithm>

namespace pos::ntx {

std::string NtxPage::readProblem() const {
  int n = count();
  if (n > g_.maxKeys) return "page holds " + std::to_string(n) + " keys, more than the maximum";
  const uint32_t base = slotBase(g_.maxKeys);
  // Offsets 0 to n are checked, because entry n, the extra item, holds the last child pointer.
  for (int i = 0; i <= n; ++i) {
    uint32_t off = slot(i);
    if (off < base || off + g_.itemSize > kPageSize)
      return "item offset " + std::to_string(off) + " outside the page";
  }
  // In a leaf, items 1 to n - 1 must also have a zero pointer; otherwise the page would be read as
  // a leaf while holding subtrees.
  if (isLeaf()) {
    // The extra item's pointer is not used in a leaf; some writers leave it dirty.
    for (int i = 1; i < n; ++i)
      if (child(i) != 0) return "page mixes leaf and interior items";
    return {};
  }
  for (int i = 0; i <= n; ++i) {
    uint32_t c = child(i);
    if (c == 0) return "page mixes leaf and interior items";
    // Zero marks a leaf, so every child here must be nonzero and lie on a page boundary.
    if (c % kPageSize != 0) return "child offset " + hexOffset(c) + " not on a page boundary";
  }
  return {};
}

void NtxPage::writeItem(uint16_t off, uint32_t child, uint32_t recno, std::string_view key) {
  uint8_t* p = bytes_.data() + off;
  put32(p, child);
  put32(p + 4, recno);
  size_t n = std::min<size_t>(key.size(), g_.keySize);
  std::memcpy(p + 8, key.data(), n);
  // Keys shorter than keySize are padded with blanks and longer ones are cut, the same as
  // NtxKeyList::add.
  std::memset(p + 8 + n, ' ', g_.keySize - n);
}

void NtxPage::initFresh() {
  bytes_.fill(0);
  const uint32_t base = slotBase(g_.maxKeys);
  for (int i = 0; i <= g_.maxKeys; ++i) setSlot(i, static_cast<uint16_t>(base + i * g_.itemSize));
}

void NtxPage::append(uint32_t child, uint32_t recno, std::string_view key) {
  int n = count();
  // This relies on the canonical layout from initFresh: entry n still names a distinct, unused
  // slot.
  writeItem(slot(n), child, recno, key);
  put16(bytes_.data(), static_cast<uint16_t>(n + 1));
}

void NtxPage::setChild(int i, uint32_t off) { put32(bytes_.data() + slot(i), off); }

std::string NtxPage::prepareForUpdate() {
  if (std::string why = readProblem(); !why.empty()) return why;
  const int n = count();
  const uint32_t base = slotBase(g_.maxKeys);
  std::vector<bool> used(g_.maxKeys + 1, false);
  auto slotIndex = [&](uint32_t off) -> int {
    if (off < base || (off - base) % g_.itemSize != 0) return -1;
    uint32_t s = (off - base) / g_.itemSize;
    return s <= g_.maxKeys ? static_cast<int>(s) : -1;
  };
  for (int i = 0; i <= n; ++i) {
    int s = slotIndex(slot(i));
    if (s < 0 || used[s]) return "offset array entries overlap";
    used[s] = true;
  }
  bool freeOk = true;
  std::vector<bool> seen = used;
  // Free entries are rewritten only when one of them is misaligned, out of range or names a slot
  // already taken; valid ones keep their order.
  for (int i = n + 1; i <= g_.maxKeys && freeOk; ++i) {
    int s = slotIndex(slot(i));
    if (s < 0 || seen[s])
      freeOk = false;
    else
      seen[s] = true;
  }
  if (!freeOk) {
    // Unused slots are handed out in ascending order: with maxKeys 4, n 1 and slots 3 and 0 in
    // use, entries 2, 3 and 4 get slots 1, 2 and 4.
    int next = 0;
    for (int i = n + 1; i <= g_.maxKeys; ++i) {
      while (used[next]) ++next;
      setSlot(i, static_cast<uint16_t>(base + next * g_.itemSize));
      used[next] = true;
    }
  }
  return {};
}

void NtxPage::insertItem(int pos, uint32_t child, uint32_t recno, std::string_view key) {
  const int n = count();
  // Moving entries pos to n up by one also carries the extra item to n + 1, so the last child
  // pointer stays after the last key.
  uint16_t freeSlot = slot(n + 1);
  for (int i = n + 1; i > pos; --i) setSlot(i, slot(i - 1));
  setSlot(pos, freeSlot);
  writeItem(freeSlot, child, recno, key);
  put16(bytes_.data(), static_cast<uint16_t>(n + 1));
}

void NtxPage::removeItem(int pos) {
  const int n = count();
  uint16_t gone = slot(pos);
  for (int i = pos; i < n; ++i) setSlot(i, slot(i + 1));
  // Once the count drops to n - 1, entry n is the first free entry; the slot is zeroed as well.
  setSlot(n, gone);
  std::memset(bytes_.data() + gone, 0, g_.itemSize);
  put16(bytes_.data(), static_cast<uint16_t>(n - 1));
}

// With entries (A,1), (B,2), (C,3) and the search (B,2), the lower bound is 1 and the upper bound
// is 2. Insert uses the upper bound so that a duplicate goes after equal ones; remove uses the
// lower bound so that it lands on the exact match.
int findItem(const NtxPage& p, std::string_view key, uint32_t recno, bool upper) {
  int lo = 0, hi = p.count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = compareEntry(p.key(mid), p.recno(mid), key, recno);
    if (upper ? c <= 0 : c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

Node NtxPage::toNode() const {
  Node node;
  const int n = count();
  const bool leaf = isLeaf();
  node.items.reserve(n + 1);
  for (int i = 0; i < n; ++i)
    node.items.push_back({leaf ? 0 : child(i), recno(i), std::string(key(i))});
  // A leaf's children, the extra item's included, become zero even if the page holds a dirty
  // pointer there.
  node.last = leaf ? 0 : child(n);
  return node;
}

void NtxPage::fromNode(const Node& node) {
  initFresh();
  for (const NodeItem& it : node.items) append(it.child, it.recno, it.key);
  // The last child goes into the extra item, entry count(), after append has filled entries 0 to n
  // - 1.
  setChild(count(), node.last);
}

}  // namespace pos::ntx
