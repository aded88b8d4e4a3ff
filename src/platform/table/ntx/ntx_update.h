#pragma once
// Insert and remove one entry, with the caller holding the exclusive index lock.
//
// A change that touches one page only (the common case) rewrites that page in
// place through its offset array. Anything bigger (splits, borrowing, merging,
// removing a key of an interior page) writes every changed page and all its
// ancestors as new pages first, then switches the root in the header: a crash
// before that write leaves the old tree, after it the new one. The replaced
// pages go on the free list afterwards.
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "platform/table/ntx/ntx_page.h"

namespace pos::ntx {

using PagePtr = std::shared_ptr<const NtxPage>;

struct UpdateContext {
  File& file;
  NtxHeaderInfo header;  // as read under the lock
  std::array<uint8_t, kPageSize> headerBytes{};
  std::function<PagePtr(uint32_t)> page;  // checked (and cached) page reads
};

struct UpdateResult {
  NtxHeaderInfo header;  // as written
  std::array<uint8_t, kPageSize> headerBytes{};
  std::vector<std::pair<uint32_t, PagePtr>> written;
  std::vector<uint32_t> freed;
};

UpdateResult insertEntry(UpdateContext& ctx, const NtxEntry& e);
// nullopt when the entry is not in the index.
std::optional<UpdateResult> removeEntry(UpdateContext& ctx, const NtxEntry& e);

}  // namespace pos::ntx
