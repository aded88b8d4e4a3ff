/*
 * Implements reads and updates of an NTX index under a shared or exclusive lock on the file. Each
 * read goes through ReadAccess, which takes or reuses the shared lock via beginRead and has
 * Impl::refresh confirm the header, keeping or dropping the page cache; it then descends with
 * bound or below, while next and recnosAfter use the leaf cursor to move within one leaf without a
 * descent. Under IndexReadHolds a read lock may be kept across operations, up to a hold time and
 * followed by a pause. Writes drop any hold, take the exclusive lock and run through Impl::change,
 * which keeps the cache and the header copy in step with what was written.
 */
#include "platform/table/ntx/ntx_index.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "platform/table/ntx/ntx_impl.h"
#include "platform/table/ntx/ntx_update.h"

namespace pos {

using namespace ntx;

namespace {

// Interior pages are few (about one in twenty) and on every path, so only
// leaves are let go when the cache is full.
constexpr size_t kCachePages = 4096;
// At this many remembered seeks the map is emptied, and it stays in use only if a quarter of that
// (64) were hits.
constexpr size_t kSeekAnswers = 256;

NtxEntry entryAt(const NtxPage& p, int i) { return {std::string(p.key(i)), p.recno(i)}; }

// The pages of one descent: a page met twice is a loop in a damaged file,
// found at once instead of after kMaxDepth pages of wrong answers.
class Descent {
 public:
  // A linear scan over this descent's pages; offsets past kMaxDepth are not recorded, but both
  // descents stop at kMaxDepth levels anyway.
  void enter(uint32_t off, const std::string& path, const char* operation) {
    for (int i = 0; i < n_; ++i)
      if (pages_[i] == off)
        throwDamaged(path, "page " + hexOffset(off) + " met twice on one descent", operation);
    if (n_ < kMaxDepth) pages_[n_++] = off;
  }

 private:
  std::array<uint32_t, kMaxDepth> pages_;
  int n_ = 0;
};

// Each step must move on in (key, record number) order; a damaged tree that
// leads back would make a walk over the index endless.
void requireAfter(std::string_view key, uint32_t recno, std::string_view atKey, uint32_t atRecno,
                  int sign, const std::string& path) {
  // With sign 1 the entry must sort after (atKey, atRecno), with -1 before it; an equal entry
  // gives 0 and throws as well.
  if (compareEntry(key, recno, atKey, atRecno) * sign <= 0)
    throwDamaged(path,
                 "entry for record " + std::to_string(recno) + " out of order after record " +
                     std::to_string(atRecno),
                 "skip");
}

std::optional<NtxEntry> strictlyAfter(std::optional<NtxEntry> e, const NtxEntry& at, int sign,
                                      const std::string& path) {
  if (e) requireAfter(e->key, e->recno, at.key, at.recno, sign, path);
  return e;
}

}  // namespace

NtxIndex::NtxIndex(std::unique_ptr<File> file)
    : file_(std::move(file)), impl_(std::make_unique<Impl>(*this)) {}

NtxIndex::~NtxIndex() { releaseReadLock(); }

// --- locks

void IndexReadHolds::enable(bool on) {
  // Turning holds off lets every held lock go at once.
  enabled_ = on;
  if (!on) releaseAll();
}

void IndexReadHolds::setTimes(Clock::duration holdFor, Clock::duration pause) {
  holdFor_ = holdFor;
  pause_ = pause;
}

void IndexReadHolds::releaseAll() {
  while (!held_.empty()) held_.back()->releaseReadLock();
}

// If any held index has been held for holdFor_ or longer, all of them are let go as expired, so
// each next read waits out the pause; returns whether it let go.
bool IndexReadHolds::letGoWhenDue() {
  if (held_.empty()) return false;
  const auto now = Clock::now();
  bool due = false;
  for (const NtxIndex* ix : held_) due = due || now - ix->heldSince_ >= holdFor_;
  if (!due) return false;
  while (!held_.empty()) held_.back()->letGo(true);
  return true;
}

void NtxIndex::releaseReadLock() {
  // Let go for another reason after a whole hold: the pause follows all the same.
  letGo(held_ && IndexReadHolds::Clock::now() - heldSince_ >= holds_->holdFor_);
}

// releasedAt_ and expired_ tell beginRead whether the next read may hold again and from when its
// hold counts.
void NtxIndex::letGo(bool expired) {
  if (!held_) return;
  held_ = false;
  expired_ = expired;
  releasedAt_ = IndexReadHolds::Clock::now();
  std::erase(holds_->held_, this);
  try {
    file_->unlock(locks::kIndexOffset, locks::kIndexLength);
  } catch (...) {
    // Closing the file drops the lock anyway.
  }
}

void NtxIndex::acquire(LockKind kind) {
  // While this process holds read locks it first tries without waiting; on failure every hold is
  // let go, so none stays in place while it blocks.
  if (holds_ && holds_->anyHeld()) {
    if (file_->tryLock(locks::kIndexOffset, locks::kIndexLength, kind)) return;
    holds_->releaseAll();
  }
  file_->lockWait(locks::kIndexOffset, locks::kIndexLength, kind);
}

bool NtxIndex::beginRead(const char* operation) {
  using Clock = IndexReadHolds::Clock;
  if (held_) {
    // Still within the hold: the shared lock from the earlier read is still held, so no lock is
    // taken and refresh is skipped.
    if (Clock::now() - heldSince_ < holds_->holdFor_) return true;
    letGo(true);
  }
  acquire(LockKind::Shared);
  try {
    impl_->refresh(operation);
  } catch (...) {
    file_->unlock(locks::kIndexOffset, locks::kIndexLength);
    throw;
  }
  const auto now = Clock::now();
  // False tells ReadAccess to unlock at the end of the operation. E.g. with a pause of 50 ms, a
  // read 10 ms after an expired hold gets false; 10 ms after any other let-go it holds again and
  // keeps the old heldSince_.
  if (!holds_ || !holds_->enabled_) return false;
  const bool moment = now - releasedAt_ < holds_->pause_;
  if (moment && expired_) return false;  // the pause after a full hold
  held_ = true;
  // Let go only a moment ago (a run of reads ended, another began): the
  // hold counts on from before, so that runs back to back keep a writer
  // out no longer than one hold does.
  if (!moment) heldSince_ = now;
  holds_->held_.push_back(this);
  return true;
}

void NtxIndex::beginWrite() {
  releaseReadLock();
  acquire(LockKind::Exclusive);
}

// The shared lock of one read operation: let go at its end unless it is
// held on, and also then when the operation fails.
class NtxIndex::ReadAccess {
 public:
  ReadAccess(NtxIndex& ix, const char* operation)
      : ix_(ix), kept_(ix.beginRead(operation)), failures_(std::uncaught_exceptions()) {}
  ~ReadAccess() {
    if (kept_ && std::uncaught_exceptions() == failures_) return;
    // A held lock whose operation failed ends the hold, and releaseReadLock records whether it had
    // lasted the full time.
    if (kept_) {
      ix_.releaseReadLock();
      return;
    }
    try {
      ix_.file_->unlock(locks::kIndexOffset, locks::kIndexLength);
    } catch (...) {
    }
  }
  ReadAccess(const ReadAccess&) = delete;
  ReadAccess& operator=(const ReadAccess&) = delete;

 private:
  NtxIndex& ix_;
  bool kept_;
  int failures_;
};

std::unique_ptr<NtxIndex> NtxIndex::open(std::unique_ptr<File> file) {
  if (!file) throw RtError("Index file not open", "open index");
  std::unique_ptr<NtxIndex> ix(new NtxIndex(std::move(file)));
  IndexLock lock(*ix->file_, LockKind::Shared);
  ix->impl_->refresh("open index");
  return ix;
}

void NtxIndex::Impl::refresh(const char* operation) {
  if (headerKnown) {
    // Only the bytes up to the unique flag mean anything (the rest is
    // written as zeros and ignored), so they alone tell whether the tree is
    // the one cached. Any change there reads and checks the whole page.
    std::array<uint8_t, kUniqueOffset + 1> head;
    if (ix.file_->readAt(0, head.data(), head.size()) == head.size() &&
        std::memcmp(head.data(), headerBytes.data(), head.size()) == 0)
      return;
  }
  std::array<uint8_t, kPageSize> buf;
  if (ix.file_->readAt(0, buf.data(), kPageSize) != kPageSize)
    throwDamaged(path(), "file too short for a header", operation);
  // A full page equal to the copy also keeps the cache.
  if (headerKnown && buf == headerBytes) return;
  // The cache goes before parsing, so when parsing throws, headerKnown is false and the next
  // refresh reads the whole page again.
  dropCache();
  NtxHeaderInfo h;
  if (std::string why = parseHeader(buf.data(), ix.file_->size(), h); !why.empty())
    throwDamaged(path(), why, operation);
  ix.hdr_ = h;
  headerBytes = buf;
  headerKnown = true;
}

void NtxIndex::Impl::forgetSeeks() {
  seeks.clear();
  seekHits = 0;
  seeksOff = false;
}

// An empty outer value means not known; an empty inner one is a remembered miss. Each hit counts
// toward keeping the map.
std::optional<std::optional<NtxEntry>> NtxIndex::Impl::seekAnswer(std::string_view prefix) {
  if (seeksOff) return std::nullopt;
  auto it = seeks.find(std::string(prefix));
  if (it == seeks.end()) return std::nullopt;
  ++seekHits;
  return it->second;
}

void NtxIndex::Impl::rememberSeek(std::string_view prefix, const std::optional<NtxEntry>& e) {
  if (seeksOff) return;
  // Full at 256: with 64 or more hits since the last reset it starts over, else seeks stop being
  // remembered until forgetSeeks, which dropCache and change call.
  if (seeks.size() >= kSeekAnswers) {
    const bool worthIt = seekHits >= kSeekAnswers / 4;
    forgetSeeks();
    seeksOff = !worthIt;
    if (seeksOff) return;
  }
  seeks.emplace(std::string(prefix), e);
}

void NtxIndex::Impl::dropCache() {
  forgetSeeks();
  cursor.leaf.reset();
  cache.clear();
  interiorPages = 0;
  headerKnown = false;
}

// Records the header the update wrote, so the next refresh's byte compare matches and the cache
// survives.
void NtxIndex::Impl::adopt(const uint8_t* bytes, const NtxHeaderInfo& h) {
  std::memcpy(headerBytes.data(), bytes, kPageSize);
  headerKnown = true;
  ix.hdr_ = h;
}

void NtxIndex::Impl::remember(uint32_t off, PagePtr p) {
  // Full at kCachePages beyond the interior pages: every leaf goes at once, and what remains is
  // all interior.
  if (cache.size() >= kCachePages + interiorPages) {
    std::erase_if(cache, [](const auto& kv) { return kv.second->isLeaf(); });
    interiorPages = cache.size();
  }
  // Replacing a page goes through forget, so interiorPages does not count it twice.
  forget(off);
  if (!p->isLeaf()) ++interiorPages;
  cache.emplace(off, std::move(p));
}

void NtxIndex::Impl::forget(uint32_t off) {
  auto it = cache.find(off);
  if (it == cache.end()) return;
  if (!it->second->isLeaf()) --interiorPages;
  cache.erase(it);
}

PagePtr NtxIndex::Impl::page(uint32_t off, const char* operation) {
  // A cached page passed the offset and page checks when it was read.
  if (auto it = cache.find(off); it != cache.end()) return it->second;
  if (off < kPageSize || off % kPageSize != 0)
    throwDamaged(path(), "page offset " + hexOffset(off) + " not on a page boundary", operation);
  auto p = std::make_shared<NtxPage>(geometry());
  if (ix.file_->readAt(off, p->data(), kPageSize) != kPageSize)
    throwDamaged(path(), "page " + hexOffset(off) + " beyond the end of the file", operation);
  if (std::string why = p->readProblem(); !why.empty())
    throwDamaged(path(), "page " + hexOffset(off) + ": " + why, operation);
  remember(off, p);
  return p;
}

std::optional<NtxEntry> NtxIndex::Impl::bound(std::string_view key, uint32_t recno, bool upper,
                                              const char* operation) {
  std::optional<NtxEntry> best;
  uint32_t off = ix.hdr_.root;
  Descent pages;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    pages.enter(off, path(), operation);
    PagePtr p = page(off, operation);
    // When i is past the last item this page offers no candidate, and the best from a higher level
    // stands.
    int i = findItem(*p, key, recno, upper);
    // Everything below child i sorts before item i, so item i is the answer
    // unless the child holds a better one.
    if (i < p->count()) best = entryAt(*p, i);
    if (p->isLeaf()) {
      // The cursor is set only when the answer lies in this leaf; an answer from an interior page
      // leaves none, so the next step descends.
      if (i < p->count())
        place(p, i);
      else
        cursor.leaf.reset();
      return best;
    }
    off = p->child(i);
  }
  throwDamaged(path(), "tree deeper than " + std::to_string(kMaxDepth) + " levels", operation);
}

void NtxIndex::Impl::place(const PagePtr& leaf, int item) {
  cursor.leaf = leaf;
  cursor.item = item;
  cursor.recno = leaf->recno(item);
  cursor.key.assign(leaf->key(item));
}

std::optional<NtxEntry> NtxIndex::Impl::stepInLeaf(const NtxEntry& at) {
  // Steps only when at is exactly the cursor's entry and the leaf has an item after it; otherwise
  // the caller descends.
  if (!cursor.leaf || cursor.item + 1 >= cursor.leaf->count() || at.recno != cursor.recno ||
      at.key != cursor.key)
    return std::nullopt;
  place(cursor.leaf, cursor.item + 1);
  return NtxEntry{cursor.key, cursor.recno};
}

std::optional<NtxEntry> NtxIndex::Impl::below(std::string_view key, uint32_t recno, bool toEnd,
                                              const char* operation) {
  std::optional<NtxEntry> best;
  uint32_t off = ix.hdr_.root;
  Descent pages;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    pages.enter(off, path(), operation);
    PagePtr p = page(off, operation);
    // toEnd takes the last child at each level; otherwise item i-1 is the last entry of this page
    // before (key, recno), and child i may hold a later one still before it.
    int i = toEnd ? p->count() : findItem(*p, key, recno, false);
    if (i > 0) best = entryAt(*p, i - 1);
    if (p->isLeaf()) return best;
    off = p->child(i);
  }
  throwDamaged(path(), "tree deeper than " + std::to_string(kMaxDepth) + " levels", operation);
}

std::optional<NtxEntry> NtxIndex::Impl::seekPrefix(std::string_view prefix) {
  if (prefix.size() > ix.hdr_.keySize) prefix = prefix.substr(0, ix.hdr_.keySize);
  // A key that begins with the prefix sorts at or after (prefix, 0), and all
  // such keys are contiguous: the first entry there is the answer if it matches.
  auto e = bound(prefix, 0, false, "seek");
  // The first entry at or after the prefix not starting with it means no key does.
  if (e && e->key.compare(0, prefix.size(), prefix) == 0) return e;
  return std::nullopt;
}

void NtxIndex::Impl::walk(std::vector<NtxEntry>& out) {
  std::unordered_set<uint32_t> seen;
  // Same in-order walk as the checker; a page reached twice, or kMaxDepth levels, throws instead
  // of looping for ever.
  auto visit = [&](auto& self, uint32_t off, int depth) -> void {
    if (depth >= kMaxDepth)
      throwDamaged(path(), "tree deeper than " + std::to_string(kMaxDepth) + " levels",
                   "read index");
    if (!seen.insert(off).second)
      throwDamaged(path(), "page " + hexOffset(off) + " reached twice", "read index");
    PagePtr p = page(off, "read index");
    const int n = p->count();
    const bool leaf = p->isLeaf();
    for (int i = 0; i < n; ++i) {
      if (!leaf) self(self, p->child(i), depth + 1);
      out.push_back(entryAt(*p, i));
    }
    if (!leaf) self(self, p->child(n), depth + 1);
  };
  visit(visit, ix.hdr_.root, 0);
}

std::optional<NtxEntry> NtxIndex::seek(std::string_view prefix) {
  ReadAccess access(*this, "seek");
  // Cut before the lookup, so prefixes that agree within keySize share one remembered answer.
  if (prefix.size() > hdr_.keySize) prefix = prefix.substr(0, hdr_.keySize);
  if (auto known = impl_->seekAnswer(prefix)) return *known;
  auto e = impl_->seekPrefix(prefix);
  impl_->rememberSeek(prefix, e);
  return e;
}

std::optional<NtxEntry> NtxIndex::first() {
  ReadAccess access(*this, "go top");
  return impl_->bound({}, 0, false, "go top");
}

std::optional<NtxEntry> NtxIndex::last() {
  ReadAccess access(*this, "go bottom");
  return impl_->below({}, 0, true, "go bottom");
}

std::optional<NtxEntry> NtxIndex::following(const NtxEntry& at) {
  // Takes no lock itself: next and recnosAfter hold it. The in-leaf step is order-checked as well
  // as the descent.
  if (auto e = impl_->stepInLeaf(at)) return strictlyAfter(std::move(e), at, 1, impl_->path());
  return strictlyAfter(impl_->bound(at.key, at.recno, true, "skip"), at, 1, impl_->path());
}

std::optional<NtxEntry> NtxIndex::next(const NtxEntry& at) {
  ReadAccess access(*this, "skip");
  return following(at);
}

std::optional<NtxEntry> NtxIndex::recnosAfter(const std::optional<NtxEntry>& at, size_t n,
                                              std::vector<uint32_t>& recnos) {
  recnos.clear();
  // A count of zero returns at once, without taking the lock.
  if (n == 0) return std::nullopt;
  ReadAccess access(*this, "skip");
  std::optional<NtxEntry> last = at ? following(*at) : impl_->bound({}, 0, false, "go top");
  while (last) {
    recnos.push_back(last->recno);
    // E.g. n 3 from item 0 of a 5-item leaf: item 0's record is added, restOfLeaf adds items 1 and
    // 2 and moves the cursor and last to item 2, and the loop ends.
    impl_->restOfLeaf(n, recnos, *last);
    if (recnos.size() >= n) break;
    std::optional<NtxEntry> e = following(*last);
    if (!e) break;
    last = std::move(e);
  }
  // last is the entry of the final record number added, to be passed back for the next batch; it
  // is empty only when nothing followed at.
  return last;
}

void NtxIndex::Impl::restOfLeaf(size_t n, std::vector<uint32_t>& recnos, NtxEntry& last) {
  // Works only when last is the cursor's entry; otherwise the caller's following descends.
  if (!cursor.leaf || cursor.recno != last.recno || cursor.key != last.key) return;
  const NtxPage& leaf = *cursor.leaf;
  std::string_view key = last.key;
  uint32_t recno = last.recno;
  int i = cursor.item;
  for (; i + 1 < leaf.count() && recnos.size() < n; ++i) {
    const std::string_view nextKey = leaf.key(i + 1);
    const uint32_t nextRecno = leaf.recno(i + 1);
    requireAfter(nextKey, nextRecno, key, recno, 1, path());
    recnos.push_back(nextRecno);
    key = nextKey;
    recno = nextRecno;
  }
  // Nothing added: the cursor and last stay where they were.
  if (i == cursor.item) return;
  place(cursor.leaf, i);
  last = {cursor.key, cursor.recno};
}

std::optional<NtxEntry> NtxIndex::prev(const NtxEntry& at) {
  ReadAccess access(*this, "skip");
  // With -1 the answer must sort before at.
  return strictlyAfter(impl_->below(at.key, at.recno, false, "skip"), at, -1, impl_->path());
}

std::optional<NtxEntry> NtxIndex::lowerBound(const NtxEntry& at) {
  ReadAccess access(*this, "seek");
  return impl_->bound(at.key, at.recno, false, "seek");
}

std::vector<NtxEntry> NtxIndex::all() {
  ReadAccess access(*this, "read index");
  std::vector<NtxEntry> out;
  impl_->walk(out);
  return out;
}

bool NtxIndex::Impl::change(
    const std::function<std::optional<UpdateResult>(UpdateContext&)>& update) {
  // The pages are about to change.
  cursor.leaf.reset();
  forgetSeeks();
  try {
    // The header is checked again now that the exclusive lock is held, before the update reads any
    // page.
    refresh("update index");
    UpdateContext ctx{*ix.file_, ix.hdr_, headerBytes,
                      [this](uint32_t off) { return page(off, "update index"); }};
    std::optional<UpdateResult> r = update(ctx);
    // Nothing to do: header and cache stay as they were.
    if (!r) return false;
    adopt(r->headerBytes.data(), r->header);
    // Freed pages leave the cache and written ones replace theirs, so the cache matches the file
    // without reading it again.
    for (uint32_t off : r->freed) forget(off);
    for (auto& [off, p] : r->written) remember(off, std::move(p));
    return true;
  } catch (...) {
    // Some pages may be written and others not: trust nothing cached.
    dropCache();
    throw;
  }
}

void NtxIndex::syncChanges() {
  if (!changedSinceSync_) return;
  file_->sync();
  changedSinceSync_ = false;
}

void NtxIndex::insert(const NtxEntry& e) {
  beginWrite();
  IndexUnlock unlock(*file_);
  // Set before the update runs, so syncChanges syncs after any attempt, even one that found
  // nothing or threw.
  changedSinceSync_ = true;
  // The result is wrapped, so an insert always counts as a change.
  impl_->change([&](UpdateContext& ctx) { return std::optional(insertEntry(ctx, e)); });
}

bool NtxIndex::remove(const NtxEntry& e) {
  beginWrite();
  IndexUnlock unlock(*file_);
  changedSinceSync_ = true;
  // False when removeEntry reports nothing to do; header and cache are then kept.
  return impl_->change([&](UpdateContext& ctx) { return removeEntry(ctx, e); });
}

}  // namespace pos
