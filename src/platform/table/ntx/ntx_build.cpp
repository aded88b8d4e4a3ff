// Writing a whole index at once: sort, then stream a balanced tree to the
// file bottom-up, one open page per level.
#include <algorithm>

#include "platform/runtime/interrupt.h"
#include "platform/table/ntx/ntx_impl.h"

namespace pos {

using namespace ntx;

namespace {

// Sorting 16-byte records keeps the sort in cache; the first eight key bytes
// are compared as one big-endian number before the rest is looked at.
struct SortRec {
  uint64_t prefix;
  uint32_t recno;
  uint32_t idx;
};

std::vector<SortRec> sortedOrder(const NtxKeyList& list) {
  const uint16_t keySize = list.keySize;
  std::vector<SortRec> recs(list.size());
  const size_t head = std::min<size_t>(keySize, 8);
  for (size_t i = 0; i < list.size(); ++i) {
    workTick();
    const auto* k = reinterpret_cast<const uint8_t*>(list.key(i).data());
    uint64_t p = 0;
    for (size_t b = 0; b < 8; ++b) p = (p << 8) | (b < head ? k[b] : 0);
    recs[i] = {p, list.recnos[i], static_cast<uint32_t>(i)};
  }
  const size_t rest = keySize > 8 ? keySize - 8u : 0u;
  // The sort is the longest part of a build and writes nothing: a quit
  // signal may end it (interrupt.h). The tree is written without ticks, so an
  // index is never left half written; the caller acts on a signal after it.
  std::sort(recs.begin(), recs.end(), [&](const SortRec& a, const SortRec& b) {
    workTick();
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (rest) {
      int c = std::memcmp(list.key(a.idx).data() + 8, list.key(b.idx).data() + 8, rest);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  });
  return recs;
}

// How many pages each level gets and how its keys spread over them. With L
// keys left for a level and L > max, g = ceil((L+1)/(max+1)) pages take
// L-(g-1) keys evenly and the g-1 keys between them move up a level.
struct Level {
  uint64_t keys;  // keys kept on this level
  uint64_t pages;
  uint64_t capacity(uint64_t page) const { return keys / pages + (page < keys % pages ? 1 : 0); }
};

std::vector<Level> planLevels(uint64_t count, uint16_t maxKeys) {
  std::vector<Level> levels;
  for (uint64_t left = count;;) {
    if (left <= maxKeys) {
      levels.push_back({left, 1});
      return levels;
    }
    uint64_t g = (left + 1 + maxKeys) / (maxKeys + 1u);
    levels.push_back({left - (g - 1), g});
    left = g - 1;
  }
}

class TreeWriter {
 public:
  TreeWriter(File& file, const Geometry& g, std::vector<Level> plan)
      : file_(file), plan_(std::move(plan)) {
    open_.reserve(plan_.size());
    for (size_t i = 0; i < plan_.size(); ++i) {
      open_.emplace_back(g);
      open_.back().page.initFresh();
    }
    buffer_.reserve(kBatchPages * kPageSize);
  }

  // Feeds the next key in order; a key that finds its page full closes that
  // page and goes one level up with the closed page as its left child.
  void add(uint32_t recno, std::string_view key) { push(0, 0, recno, key); }

  // Closes the last page of every level; returns the root's offset and the
  // file size.
  std::pair<uint32_t, uint64_t> finish() {
    uint32_t child = 0;
    for (OpenPage& o : open_) {
      o.page.setChild(o.page.count(), child);
      child = emit(o.page);
    }
    flush();
    return {child, next_};
  }

 private:
  static constexpr size_t kBatchPages = 64;
  struct OpenPage {
    explicit OpenPage(const Geometry& g) : page(g) {}
    NtxPage page;
    uint64_t index = 0;
  };

  void push(size_t level, uint32_t child, uint32_t recno, std::string_view key) {
    for (;;) {
      OpenPage& o = open_[level];
      if (static_cast<uint64_t>(o.page.count()) < plan_[level].capacity(o.index)) {
        o.page.append(child, recno, key);
        return;
      }
      o.page.setChild(o.page.count(), child);
      child = emit(o.page);
      o.page.initFresh();
      ++o.index;
      ++level;
    }
  }

  uint32_t emit(const NtxPage& p) {
    if (next_ + kPageSize > UINT32_MAX) throwUsage(file_.path(), "Index too large", "create index");
    auto off = static_cast<uint32_t>(next_);
    if (buffer_.empty()) bufferStart_ = next_;
    buffer_.insert(buffer_.end(), p.data(), p.data() + kPageSize);
    next_ += kPageSize;
    if (buffer_.size() >= kBatchPages * kPageSize) flush();
    return off;
  }

  void flush() {
    if (buffer_.empty()) return;
    file_.writeAt(bufferStart_, buffer_.data(), buffer_.size());
    buffer_.clear();
  }

  File& file_;
  std::vector<Level> plan_;
  std::vector<OpenPage> open_;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;
  uint64_t next_ = kPageSize;
};

}  // namespace

void NtxIndex::build(File& file, std::string_view expression, uint16_t keySize, uint16_t decimals,
                     std::vector<NtxEntry> entries) {
  if (keySize < 1 || keySize > kMaxBuildKeySize)
    throwUsage(file.path(), "Key size " + std::to_string(keySize) + " not possible in an index",
               "create index");
  NtxKeyList list(keySize);
  list.reserve(entries.size());
  for (const NtxEntry& e : entries) {
    if (e.key.size() != keySize)
      throwUsage(file.path(),
                 "Key length " + std::to_string(e.key.size()) + " differs from key size " +
                     std::to_string(keySize),
                 "create index");
    list.add(e.key, e.recno);
  }
  entries = {};
  build(file, expression, decimals, list);
}

void NtxIndex::build(File& file, std::string_view expression, uint16_t decimals,
                     const NtxKeyList& keys) {
  const std::string& path = file.path();
  const uint16_t keySize = keys.keySize;
  if (keySize < 1 || keySize > kMaxBuildKeySize)
    throwUsage(path, "Key size " + std::to_string(keySize) + " not possible in an index",
               "create index");
  if (expression.size() >= kExpressionBytes)
    throwUsage(path, "Key expression too long", "create index");
  if (keys.keys.size() != keys.size() * keySize)
    throwUsage(path, "Key list does not match the key size", "create index");

  NtxHeaderInfo h = makeHeader(expression, keySize, decimals);
  std::vector<SortRec> order = sortedOrder(keys);

  IndexLock lock(file, LockKind::Exclusive);
  // Other processes keep pages cached under the old counter: move it on.
  uint8_t old[4] = {};
  // (signature 0: a rebuild of ours that was cut short)
  if (file.readAt(0, old, sizeof old) == sizeof old &&
      (get16(old) == kSignature || get16(old) == kOldSignature || get16(old) == 0))
    h.counter = static_cast<uint16_t>(get16(old + 2) + 1);
  else
    h.counter = 1;

  std::vector<Level> plan = planLevels(keys.size(), h.maxKeys);
  uint64_t pages = 0;
  for (const Level& l : plan) pages += l.pages;
  // The root is the last page written.
  const uint64_t size = (pages + 1) * kPageSize;
  if (size > UINT32_MAX) throwUsage(path, "Index too large", "create index");
  h.root = static_cast<uint32_t>(pages * kPageSize);

  // A full disk fails here, before a byte of the old index is touched.
  file.reserve(size);
  // Until the last write the header is one that every reader refuses (no
  // signature), so a rebuild cut short is never read as a smaller index.
  std::array<uint8_t, kPageSize> header;
  encodeHeader(h, header.data());
  put16(header.data(), 0);
  file.writeAt(0, header.data(), kPageSize);

  TreeWriter writer(file, Geometry::of(h), std::move(plan));
  for (const SortRec& r : order) writer.add(r.recno, keys.key(r.idx));
  auto [root, written] = writer.finish();
  if (root != h.root || written != size)
    throwUsage(path, "Index pages not where they were planned", "create index");
  file.truncate(size);
  // The pages reach the disk before the header that makes them an index,
  // and the index is on the disk when the build returns.
  file.sync();
  put16(header.data(), h.signature);
  file.writeAt(0, header.data(), kPageSize);
  file.sync();
}

}  // namespace pos
