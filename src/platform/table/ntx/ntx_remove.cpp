/*
 * Removes one entry from the tree. A key in a leaf that stays above half full, or in a root leaf,
 * is removed in place. Otherwise every page on the path is rebuilt bottom up as new pages, with
 * Rebalancer borrowing from a sibling or merging with one wherever a page drops below half. An
 * interior key is first replaced by its predecessor. The new root is committed, and the old path
 * pages and each sibling that was rewritten go to the free list.
 */
#include "platform/table/ntx/ntx_page_writer.h"

namespace pos::ntx {

namespace {

class Rebalancer {
 public:
  Rebalancer(PageWriter& w, size_t half, std::vector<uint32_t>& replaced)
      : w_(w), half_(half), replaced_(replaced) {}

  // `node`, child j of `parent`, has changed; writes it (and a sibling it
  // borrowed from or merged with) as new pages and points `parent` at them.
  void settle(Node& parent, size_t j, Node& node, bool leaf) {
    // Half is enough here; the root is only ever a parent, so it may hold fewer.
    if (node.items.size() >= half_) {
      parent.setChild(j, w_.writeNew(node));
      return;
    }
    std::optional<Node> left, right;
    uint32_t leftOff = 0, rightOff = 0;
    // The left sibling is tried first; borrowing is preferred to merging and needs a sibling with
    // more than half.
    if (j > 0) {
      leftOff = parent.child(j - 1);
      left = sibling(leftOff, leaf);
      if (left->items.size() > half_) return borrowLeft(parent, j, node, *left, leftOff);
    }
    // A page has items + 1 children, so a right sibling exists when j < items.size().
    if (j < parent.items.size()) {
      rightOff = parent.child(j + 1);
      right = sibling(rightOff, leaf);
      if (right->items.size() > half_) return borrowRight(parent, j, node, *right, rightOff);
    }
    // Neither sibling can spare a key, so the node joins one: with maxKeys 5, half is 2, and a
    // left of 2, a node of 1 and the separator make 4 keys.
    if (left) return mergeLeft(parent, j, node, *left, leftOff);
    if (right) return mergeRight(parent, j, node, *right, rightOff);
    parent.setChild(j, w_.writeNew(node));  // an only child: nothing to balance with
  }

 private:
  Node sibling(uint32_t off, bool leaf) {
    PagePtr p = w_.load(off);
    if (p->isLeaf() != leaf) w_.damaged("leaves at different depths near page " + hexOffset(off));
    return p->toNode();
  }

  // The left sibling's last key goes up, the separator comes down in front.
  void borrowLeft(Node& parent, size_t j, Node& node, Node& left, uint32_t oldOff) {
    replaced_.push_back(oldOff);
    NodeItem& sep = parent.items[j - 1];
    // The node's new first key gets the left sibling's last subtree as its child, since those keys
    // lie between the left's remaining keys and the separator.
    node.items.insert(node.items.begin(), NodeItem{left.last, sep.recno, sep.key});
    NodeItem up = std::move(left.items.back());
    left.items.pop_back();
    left.last = up.child;
    // The separator keeps pointing at the left sibling, rewritten without its last key.
    sep = NodeItem{w_.writeNew(left), up.recno, std::move(up.key)};
    parent.setChild(j, w_.writeNew(node));
  }

  void borrowRight(Node& parent, size_t j, Node& node, Node& right, uint32_t oldOff) {
    replaced_.push_back(oldOff);
    NodeItem& sep = parent.items[j];
    // The separator comes down after the node's keys with the node's old last subtree, and the
    // right sibling's first subtree becomes the node's last.
    node.items.push_back(NodeItem{node.last, sep.recno, sep.key});
    NodeItem up = std::move(right.items.front());
    right.items.erase(right.items.begin());
    node.last = up.child;
    sep = NodeItem{w_.writeNew(node), up.recno, std::move(up.key)};
    parent.setChild(j + 1, w_.writeNew(right));
  }

  void mergeLeft(Node& parent, size_t j, Node& node, Node& left, uint32_t oldOff) {
    replaced_.push_back(oldOff);
    Node merged = std::move(left);
    const NodeItem& sep = parent.items[j - 1];
    merged.items.push_back(NodeItem{merged.last, sep.recno, sep.key});
    for (NodeItem& it : node.items) merged.items.push_back(std::move(it));
    merged.last = node.last;
    // After separator j - 1 is erased, child j - 1 is the pointer that named the node; the merged
    // page takes its place, and the left sibling's pointer goes with the erased item.
    parent.items.erase(parent.items.begin() + static_cast<long>(j - 1));
    parent.setChild(j - 1, w_.writeNew(merged));
  }

  void mergeRight(Node& parent, size_t j, Node& node, Node& right, uint32_t oldOff) {
    replaced_.push_back(oldOff);
    Node merged = std::move(node);
    const NodeItem& sep = parent.items[j];
    merged.items.push_back(NodeItem{merged.last, sep.recno, sep.key});
    for (NodeItem& it : right.items) merged.items.push_back(std::move(it));
    merged.last = right.last;
    // After separator j is erased, child j is the pointer that named the right sibling, which the
    // merged page replaces.
    parent.items.erase(parent.items.begin() + static_cast<long>(j));
    parent.setChild(j, w_.writeNew(merged));
  }

  PageWriter& w_;
  size_t half_;
  std::vector<uint32_t>& replaced_;
};

}  // namespace

std::optional<UpdateResult> removeEntry(UpdateContext& ctx, const NtxEntry& e) {
  checkUpdatable(ctx, e);
  PageWriter w(ctx);
  // Computed, not read: merging two pages of this size always fits a page.
  const size_t half = ctx.header.maxKeys / 2u;

  std::vector<Step> path;
  auto descend = [&](uint32_t off) -> PagePtr {
    if (path.size() >= static_cast<size_t>(kMaxDepth)) w.damaged("tree too deep");
    return w.load(off);
  };
  for (uint32_t off = ctx.header.root;;) {
    PagePtr p = descend(off);
    // The lower bound lands on the exact (key, recno) when this page holds it; otherwise the entry
    // can only lie under child i.
    int i = findItem(*p, e.key, e.recno, false);
    path.push_back({off, p, i});
    if (i < p->count() && p->recno(i) == e.recno && p->key(i) == e.key) break;
    // A leaf without the entry means that it is not in the index: nothing is written and no page
    // is reserved.
    if (p->isLeaf()) return std::nullopt;
    off = p->child(i);
  }
  const size_t found = path.size() - 1;
  const Step at = path.back();
  if (at.page->isLeaf()) {
    // A root leaf may shrink to any count, even zero, so it is always changed in place.
    if (found == 0 || static_cast<size_t>(at.page->count()) > half) {
      NtxPage p = *at.page;
      if (std::string why = p.prepareForUpdate(); !why.empty())
        w.damaged("page " + hexOffset(at.off) + ": " + why);
      p.removeItem(at.idx);
      return w.commitInPlace(at.off, p);
    }
  } else {
    // An interior key is replaced by its predecessor, the last key of the
    // rightmost leaf of its left subtree.
    for (uint32_t off = at.page->child(at.idx);;) {
      PagePtr p = descend(off);
      const bool leaf = p->isLeaf();
      // The last child is recorded in interior pages and the last key in the leaf, so that settle
      // climbs back along the same pointers.
      path.push_back({off, p, leaf ? p->count() - 1 : p->count()});
      if (leaf) {
        if (p->count() == 0) w.damaged("empty page " + hexOffset(off) + " below an interior key");
        break;
      }
      off = p->child(p->count());
    }
  }

  // Each level writes itself and at most one sibling, plus the root.
  w.reserve(2 * path.size() + 1);
  const size_t d = path.size() - 1;
  std::vector<Node> nodes;
  std::vector<uint32_t> replaced;
  for (const Step& s : path) {
    nodes.push_back(s.page->toNode());
    replaced.push_back(s.off);
  }
  if (found == d) {
    nodes[d].items.erase(nodes[d].items.begin() + path[d].idx);
  } else {
    NodeItem pred = std::move(nodes[d].items.back());
    nodes[d].items.pop_back();
    // The interior item keeps its child pointer and takes the predecessor's key and recno, which
    // still sort between its subtrees.
    NodeItem& gone = nodes[found].items[static_cast<size_t>(path[found].idx)];
    gone.recno = pred.recno;
    gone.key = std::move(pred.key);
  }

  Rebalancer balance(w, half, replaced);
  // Bottom up: each settle writes nodes[level] as new pages and rewrites pointers in nodes[level -
  // 1], which the next round settles in turn; leaf siblings are checked only at the lowest level.
  for (size_t level = d; level > 0; --level)
    balance.settle(nodes[level - 1], static_cast<size_t>(path[level - 1].idx), nodes[level],
                   level == d);
  // A root left without keys hands over to its only child.
  uint32_t root = (d > 0 && nodes[0].items.empty()) ? nodes[0].last : w.writeNew(nodes[0]);
  // replaced holds every path page plus each sibling that was borrowed from or merged.
  return w.commitNewRoot(root, replaced);
}

}  // namespace pos::ntx
