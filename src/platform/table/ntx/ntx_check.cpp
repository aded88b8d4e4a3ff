// The structural check: everything a sound index must satisfy, reported as
// faults rather than thrown, so that one run lists all of them.
#include <algorithm>
#include <unordered_set>

#include "platform/table/ntx/ntx_impl.h"

namespace pos {

using namespace ntx;

namespace {

// Walks the tree from the root in key order and collects faults as strings instead of stopping at
// the first. The entries constructor also checks the fill and slot rules and can hand out every
// entry in order; the maxRecno constructor skips those and checks record numbers against the table
// instead.
class Checker {
 public:
  Checker(File& file, std::vector<NtxEntry>* out) : file_(file), out_(out) {}
  // Only what a reader relies on: page fill and free slots are left alone,
  // record numbers above maxRecno are faults.
  Checker(File& file, uint32_t maxRecno) : file_(file), out_(nullptr), readable_(true), maxRecno_(maxRecno) {}

  // Only a header that cannot be read or parsed ends the run early; after that every fault is
  // appended, and both the tree walk and the free-list walk always run.
  std::vector<std::string> run() {
    std::array<uint8_t, kPageSize> head;
    if (file_.readAt(0, head.data(), kPageSize) != kPageSize)
      return {"file too short for a header"};
    size_ = file_.size();
    if (std::string why = parseHeader(head.data(), size_, h_); !why.empty())
      return {"header: " + why};
    // Only in the structure mode: the half-page field must be maxKeys / 2 rounded down, e.g. 25
    // for maxKeys 50.
    if (!readable_ && h_.halfKeys != h_.maxKeys / 2)
      fault("header: half page " + std::to_string(h_.halfKeys) + ", expected " +
            std::to_string(h_.maxKeys / 2));
    // parseHeader stops at 256 bytes without complaint, so a missing terminator is only caught
    // here.
    if (std::memchr(head.data() + kExpressionOffset, 0, kExpressionBytes) == nullptr)
      fault("header: key expression not terminated");
    if (size_ % kPageSize != 0) fault("file size " + std::to_string(size_) + " not whole pages");
    visit(h_.root, 0);
    checkFreeList();
    return std::move(faults_);
  }

 private:
  void fault(std::string what) { faults_.push_back(std::move(what)); }

  // seen_ is shared by the tree walk and the free list, so a page reached by two parents, or both
  // in the tree and on the free list, is reported as reached twice. E.g. offset 0x1400 in a file
  // of 0x1400 bytes fails, since 0x1400 + 0x400 passes the end.
  bool pageOffsetOk(uint32_t off, const char* what) {
    if (off < kPageSize || off % kPageSize != 0 || off + uint64_t{kPageSize} > size_) {
      fault(std::string(what) + " " + hexOffset(off) + " is not a page of the file");
      return false;
    }
    if (!seen_.insert(off).second) {
      fault(std::string(what) + " " + hexOffset(off) + " reached twice");
      return false;
    }
    return true;
  }

  // In order: child i before item i and the last child after the last item, so emit sees the
  // entries in index order; depth is 0 at the root.
  void visit(uint32_t off, int depth) {
    if (depth >= kMaxDepth)
      return fault("tree deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!pageOffsetOk(off, "page")) return;
    NtxPage p(Geometry::of(h_));
    file_.readAt(off, p.data(), kPageSize);
    const std::string where = "page " + hexOffset(off) + ": ";
    if (std::string why = p.readProblem(); !why.empty()) return fault(where + why);
    if (!readable_) checkSlots(p, where);
    const int n = p.count();
    const bool leaf = p.isLeaf();
    // The root is exempt from the half-fill rule.
    if (!readable_ && depth > 0 && n < h_.halfKeys)
      fault(where + std::to_string(n) + " keys, fewer than half a page");
    if (depth == 0 && n == 0 && !leaf) fault(where + "root without keys has a child");
    if (leaf) {
      if (p.child(n) != 0) fault(where + "extra item of a leaf points to a page");
      // The first leaf met fixes the depth every other leaf must share.
      if (leafDepth_ < 0)
        leafDepth_ = depth;
      else if (leafDepth_ != depth)
        fault(where + "leaf at another depth than the first leaf");
    }
    for (int i = 0; i < n; ++i) {
      if (!leaf) visit(p.child(i), depth + 1);
      emit(p, i, where);
    }
    if (!leaf) visit(p.child(n), depth + 1);
  }

  // Updaters take new slots from the array: all max+1 entries must be
  // distinct slot offsets.
  void checkSlots(const NtxPage& p, const std::string& where) {
    // Each of the maxKeys+1 entries must name a distinct slot 0..maxKeys: e.g. maxKeys 50 gives
    // base 2 + 2*51 = 104, and with item size 18 offset 140 is slot (140-104)/18 = 2.
    const uint32_t base = slotBase(h_.maxKeys);
    std::vector<bool> used(h_.maxKeys + 1u, false);
    for (int i = 0; i <= h_.maxKeys; ++i) {
      uint32_t off = p.slot(i);
      uint32_t s = (off - base) / h_.itemSize;
      if (off < base || (off - base) % h_.itemSize != 0 || s > h_.maxKeys || used[s])
        return fault(where + "offset array entry " + std::to_string(i) + " is not a free slot");
      used[s] = true;
    }
  }

  void emit(const NtxPage& p, int i, const std::string& where) {
    NtxEntry e{std::string(p.key(i)), p.recno(i)};
    // Record 0 and numbers above maxRecno_ fall outside the table; only in-range numbers go on to
    // the duplicate check.
    if (readable_ && (e.recno == 0 || e.recno > maxRecno_)) {
      fault(where + "entry for record " + std::to_string(e.recno) + " beyond the table's " +
            std::to_string(maxRecno_) + " records");
    } else if (readable_) {
      // A record met twice would be visited twice by a walk in index order.
      if (recnosSeen_.empty()) recnosSeen_.resize(size_t(maxRecno_) + 1, false);
      if (recnosSeen_[e.recno]) fault(where + "second entry for record " + std::to_string(e.recno));
      recnosSeen_[e.recno] = true;
    }
    // Compared with the previous entry of the whole walk, not just of this page, so an order break
    // across a page boundary is caught too.
    if (havePrev_ && compareEntry(prev_.key, prev_.recno, e.key, e.recno) >= 0)
      fault(where + "entry " + std::to_string(i) + " (record " + std::to_string(e.recno) +
            ") out of order");
    havePrev_ = true;
    prev_ = e;
    // Entries are handed out only in the structure mode, faults or not.
    if (out_) out_->push_back(std::move(e));
  }

  // Each free page holds the next one's offset in its first four bytes, little-endian; 0 ends the
  // list, and a page met twice stops it through seen_.
  void checkFreeList() {
    for (uint32_t off = h_.freeList; off != 0;) {
      if (!pageOffsetOk(off, "free page")) return;
      uint8_t next[4] = {};
      file_.readAt(off, next, sizeof next);
      off = get32(next);
    }
  }

  File& file_;
  std::vector<NtxEntry>* out_;
  bool readable_ = false;
  uint32_t maxRecno_ = 0;
  std::vector<bool> recnosSeen_;  // bounded by the count, which the file holds
  NtxHeaderInfo h_;
  uint64_t size_ = 0;
  std::vector<std::string> faults_;
  std::unordered_set<uint32_t> seen_;
  int leafDepth_ = -1;
  bool havePrev_ = false;
  NtxEntry prev_;
};

// The whole index in memory, read front to back in large pieces: the
// checker's jumps from page to page then cost no file calls.
class LoadedFile : public File {
 public:
  // Copies the file in 1 MiB pieces; a zero-length read ends early and bytes_ shrinks to what
  // arrived, so a short file looks short to the checker.
  explicit LoadedFile(File& from) : path_(from.path()) {
    constexpr size_t kPiece = 1 << 20;
    const uint64_t size = from.size();
    bytes_.resize(size);
    size_t got = 0;
    while (got < size) {
      size_t n = from.readAt(got, bytes_.data() + got, std::min<uint64_t>(kPiece, size - got));
      if (n == 0) break;
      got += n;
    }
    bytes_.resize(got);
  }
  size_t readAt(uint64_t offset, void* buf, size_t n) override {
    if (offset >= bytes_.size()) return 0;
    n = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(buf, bytes_.data() + offset, n);
    return n;
  }
  // Writes and locks do nothing: the checker only reads, and the caller holds the real file's
  // lock.
  void writeAt(uint64_t, const void*, size_t) override {}
  uint64_t size() override { return bytes_.size(); }
  void truncate(uint64_t) override {}
  void reserve(uint64_t) override {}
  void sync() override {}
  bool tryLock(uint64_t, uint64_t, LockKind) override { return true; }
  void lockWait(uint64_t, uint64_t, LockKind) override {}
  void unlock(uint64_t, uint64_t) override {}
  bool conflicts(uint64_t, uint64_t, LockKind) override { return false; }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  std::string bytes_;
};

}  // namespace

// Takes the shared lock on the real file, loads it whole, then checks the copy; the lock lasts
// until the check returns.
std::vector<std::string> checkNtxReadable(File& file, uint32_t maxRecno) {
  IndexLock lock(file, LockKind::Shared);
  LoadedFile loaded(file);
  return Checker(loaded, maxRecno).run();
}

// Reads page by page from the file itself; entriesOut is cleared first and then receives every
// entry the walk emitted.
std::vector<std::string> checkNtxStructure(File& file, std::vector<NtxEntry>* entriesOut) {
  IndexLock lock(file, LockKind::Shared);
  if (entriesOut) entriesOut->clear();
  return Checker(file, entriesOut).run();
}

}  // namespace pos
