/*
 * Adds one entry to the tree. The descent records each page from the root to the leaf; a leaf with
 * room is changed in place, otherwise the whole path is rebuilt bottom up as new pages, each level
 * split in two when it overflows. The new root is then committed, and every page of the old path
 * goes to the free list.
 */
#include "platform/table/ntx/ntx_page_writer.h"

namespace pos::ntx {

namespace {

// What a rewritten page turned into: one page, or two and the key between.
struct Placed {
  uint32_t left = 0;
  std::optional<NodeItem> middle;
  uint32_t right = 0;
};

// Only one key is ever added per level, so an overflowing node has maxKeys + 1 items and splits
// with (n - 1) / 2 on the left: with maxKeys 4, five items give two left, the third goes up and
// two go right. The middle's child becomes the left page's last pointer, since its keys lie
// between the left keys and the middle.
Placed place(PageWriter& w, Node& node, uint16_t maxKeys) {
  if (node.items.size() <= maxKeys) return {w.writeNew(node), std::nullopt, 0};
  const size_t leftCount = (node.items.size() - 1) / 2;
  Node left, right;
  left.items.assign(node.items.begin(), node.items.begin() + leftCount);
  NodeItem middle = node.items[leftCount];
  left.last = middle.child;
  right.items.assign(node.items.begin() + leftCount + 1, node.items.end());
  right.last = node.last;
  Placed r;
  r.left = w.writeNew(left);
  r.right = w.writeNew(right);
  r.middle = std::move(middle);
  return r;
}

}  // namespace

UpdateResult insertEntry(UpdateContext& ctx, const NtxEntry& e) {
  checkUpdatable(ctx, e);
  PageWriter w(ctx);
  const uint16_t maxKeys = ctx.header.maxKeys;

  // After every equal (key, recno): a new equal key follows older ones.
  std::vector<Step> path;
  for (uint32_t off = ctx.header.root;;) {
    if (path.size() >= static_cast<size_t>(kMaxDepth)) w.damaged("tree too deep");
    PagePtr p = w.load(off);
    int i = findItem(*p, e.key, e.recno, true);
    path.push_back({off, p, i});
    if (p->isLeaf()) break;
    off = p->child(i);
  }

  const Step& leaf = path.back();
  if (leaf.page->count() < maxKeys) {
    NtxPage p = *leaf.page;
    if (std::string why = p.prepareForUpdate(); !why.empty())
      w.damaged("page " + hexOffset(leaf.off) + ": " + why);
    p.insertItem(leaf.idx, 0, e.recno, e.key);
    return w.commitInPlace(leaf.off, p);
  }

  // Each level may become two pages, and the root may get a new one above.
  w.reserve(2 * path.size() + 1);
  Node node = leaf.page->toNode();
  node.items.insert(node.items.begin() + leaf.idx, NodeItem{0, e.recno, e.key});
  Placed placed = place(w, node, maxKeys);
  // The separator takes position j with the left page, and the item that was at j moves to j + 1
  // with the right page, whose keys lie below it.
  for (size_t level = path.size() - 1; level-- > 0;) {
    node = path[level].page->toNode();
    const size_t j = static_cast<size_t>(path[level].idx);
    if (placed.middle) {
      node.setChild(j, placed.right);
      placed.middle->child = placed.left;
      node.items.insert(node.items.begin() + j, std::move(*placed.middle));
    } else {
      node.setChild(j, placed.left);
    }
    placed = place(w, node, maxKeys);
  }
  uint32_t root = placed.left;
  if (placed.middle) {
    Node top;
    placed.middle->child = placed.left;
    top.items.push_back(std::move(*placed.middle));
    top.last = placed.right;
    root = w.writeNew(top);
  }
  std::vector<uint32_t> replaced;
  for (const Step& s : path) replaced.push_back(s.off);
  return w.commitNewRoot(root, replaced);
}

}  // namespace pos::ntx
