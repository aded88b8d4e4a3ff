#pragma once
// Inside of NtxIndex: the lock guard, the header check on every operation and
// the page cache that lives only while the header stays the same.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/ntx/ntx_page.h"
#include "platform/table/ntx/ntx_update.h"

namespace pos::ntx {

// Lets the index lock go at the end of a scope.
class IndexUnlock {
 public:
  explicit IndexUnlock(File& f) : f_(f) {}
  ~IndexUnlock() {
    try {
      f_.unlock(locks::kIndexOffset, locks::kIndexLength);
    } catch (...) {
      // Closing the file drops the lock anyway.
    }
  }
  IndexUnlock(const IndexUnlock&) = delete;
  IndexUnlock& operator=(const IndexUnlock&) = delete;

 private:
  File& f_;
};

// Holds the index lock for one operation.
class IndexLock {
 public:
  IndexLock(File& f, LockKind kind) : f_(f) {
    f_.lockWait(locks::kIndexOffset, locks::kIndexLength, kind);
  }
  ~IndexLock() {
    try {
      f_.unlock(locks::kIndexOffset, locks::kIndexLength);
    } catch (...) {
      // Closing the file drops the lock anyway.
    }
  }
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;

 private:
  File& f_;
};

}  // namespace pos::ntx

namespace pos {

struct NtxIndex::Impl {
  explicit Impl(NtxIndex& ix) : ix(ix) {}

  // Reads and checks the header (one read); drops the cache when the header
  // is not byte for byte the one the cache was filled under.
  void refresh(const char* operation);
  // A checked page, from the cache when it is there.
  ntx::PagePtr page(uint32_t off, const char* operation);
  void dropCache();
  // After our own change: the cache stays valid under the new header.
  void adopt(const uint8_t* headerBytes, const NtxHeaderInfo& h);
  void remember(uint32_t off, ntx::PagePtr p);
  void forget(uint32_t off);

  ntx::Geometry geometry() const { return ntx::Geometry::of(ix.hdr_); }
  const std::string& path() const { return ix.file_->path(); }

  // Descents for the read operations; `upper` selects > instead of >=.
  std::optional<NtxEntry> bound(std::string_view key, uint32_t recno, bool upper,
                                const char* operation);
  // Last entry before (key, recno), or the last of all when `toEnd`.
  std::optional<NtxEntry> below(std::string_view key, uint32_t recno, bool toEnd,
                                const char* operation);
  std::optional<NtxEntry> seekPrefix(std::string_view prefix);
  void walk(std::vector<NtxEntry>& out);
  // Runs one update under the caller's exclusive lock and keeps the cache in
  // step with what it wrote; false when the update found nothing to do.
  bool change(const std::function<std::optional<ntx::UpdateResult>(ntx::UpdateContext&)>& update);

  // The leaf item the last descent ended on. Valid only while the header
  // is the one the cache was filled under (the tree is then unchanged), so
  // a skip from that entry to the next one in the same leaf needs no descent.
  struct LeafCursor {
    ntx::PagePtr leaf;
    int item = 0;
    uint32_t recno = 0;
    std::string key;
  };
  void place(const ntx::PagePtr& leaf, int item);
  // The entry after `at` when `at` is the cursor's and not last in its leaf.
  std::optional<NtxEntry> stepInLeaf(const NtxEntry& at);
  // Adds the record numbers of the entries after `last` up to the end of
  // its leaf (when it is the cursor's), up to n in all; `last` and the
  // cursor follow.
  void restOfLeaf(size_t n, std::vector<uint32_t>& recnos, NtxEntry& last);

  // Answers of earlier seeks under the same header: the tree is the same,
  // so is the answer. Given up while it keeps missing (keys seen once).
  std::optional<std::optional<NtxEntry>> seekAnswer(std::string_view prefix);
  void rememberSeek(std::string_view prefix, const std::optional<NtxEntry>& e);
  void forgetSeeks();

  NtxIndex& ix;
  LeafCursor cursor;
  std::unordered_map<std::string, std::optional<NtxEntry>> seeks;
  size_t seekHits = 0;
  bool seeksOff = false;
  std::array<uint8_t, ntx::kPageSize> headerBytes{};
  bool headerKnown = false;
  std::unordered_map<uint32_t, ntx::PagePtr> cache;
  size_t interiorPages = 0;  // of those in the cache
};

}  // namespace pos
