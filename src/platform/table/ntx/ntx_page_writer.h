#pragma once
// Page allocation and the two ways an update is committed, for the updater.
#include <unordered_set>

#include "platform/table/ntx/ntx_update.h"

namespace pos::ntx {

// One page on the way from the root down.
struct Step {
  uint32_t off;
  PagePtr page;
  int idx;  // child taken, or the item's position in the last page
};

// Refuses keys of the wrong length and pages too small to split.
void checkUpdatable(const UpdateContext& ctx, const NtxEntry& e);

class PageWriter {
 public:
  explicit PageWriter(UpdateContext& ctx);

  [[noreturn]] void damaged(const std::string& what) const;

  // Reads a live page; the free list must never hand it out.
  PagePtr load(uint32_t off);
  // Takes up to `pages` pages off the free list for writeNew and records that
  // in the header first: a page is overwritten only once no list leads to it.
  void reserve(size_t pages);
  // Writes a page at a reserved or new offset; it is not reachable yet.
  uint32_t writeNew(const Node& node);

  // The counter goes first: should the page write not happen, other
  // processes still drop what they cached.
  UpdateResult commitInPlace(uint32_t off, const NtxPage& p);
  // The header write makes the new pages reachable; only then may the
  // replaced ones be overwritten with free-list links.
  UpdateResult commitNewRoot(uint32_t root, const std::vector<uint32_t>& replaced);

 private:
  uint32_t allocate();
  void bumpHeader(uint32_t root, uint32_t freeList);
  void setHeader(uint32_t root, uint32_t freeList);

  UpdateContext& ctx_;
  UpdateResult res_;
  uint32_t freeHead_;
  std::vector<uint32_t> reserved_;  // a prefix of the free list, still linked
  size_t used_ = 0;
  uint64_t end_ = 0;
  std::unordered_set<uint32_t> taken_;
};

}  // namespace pos::ntx
