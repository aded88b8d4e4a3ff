// The structural check: everything a sound index must satisfy, reported as
// faults rather than thrown, so that one run lists all of them.
#include <unordered_set>

#include "platform/table/ntx/ntx_impl.h"

namespace pos {

using namespace ntx;

namespace {

class Checker {
 public:
  Checker(File& file, std::vector<NtxEntry>* out) : file_(file), out_(out) {}

  std::vector<std::string> run() {
    std::array<uint8_t, kPageSize> head;
    if (file_.readAt(0, head.data(), kPageSize) != kPageSize)
      return {"file too short for a header"};
    size_ = file_.size();
    if (std::string why = parseHeader(head.data(), size_, h_); !why.empty())
      return {"header: " + why};
    if (h_.halfKeys != h_.maxKeys / 2)
      fault("header: half page " + std::to_string(h_.halfKeys) + ", expected " +
            std::to_string(h_.maxKeys / 2));
    if (std::memchr(head.data() + kExpressionOffset, 0, kExpressionBytes) == nullptr)
      fault("header: key expression not terminated");
    if (size_ % kPageSize != 0) fault("file size " + std::to_string(size_) + " not whole pages");
    visit(h_.root, 0);
    checkFreeList();
    return std::move(faults_);
  }

 private:
  void fault(std::string what) { faults_.push_back(std::move(what)); }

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

  void visit(uint32_t off, int depth) {
    if (depth >= kMaxDepth)
      return fault("tree deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!pageOffsetOk(off, "page")) return;
    NtxPage p(Geometry::of(h_));
    file_.readAt(off, p.data(), kPageSize);
    const std::string where = "page " + hexOffset(off) + ": ";
    if (std::string why = p.readProblem(); !why.empty()) return fault(where + why);
    checkSlots(p, where);
    const int n = p.count();
    const bool leaf = p.isLeaf();
    if (depth > 0 && n < h_.halfKeys)
      fault(where + std::to_string(n) + " keys, fewer than half a page");
    if (depth == 0 && n == 0 && !leaf) fault(where + "root without keys has a child");
    if (leaf) {
      if (p.child(n) != 0) fault(where + "extra item of a leaf points to a page");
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
    if (havePrev_ && compareEntry(prev_.key, prev_.recno, e.key, e.recno) >= 0)
      fault(where + "entry " + std::to_string(i) + " (record " + std::to_string(e.recno) +
            ") out of order");
    havePrev_ = true;
    prev_ = e;
    if (out_) out_->push_back(std::move(e));
  }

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
  NtxHeaderInfo h_;
  uint64_t size_ = 0;
  std::vector<std::string> faults_;
  std::unordered_set<uint32_t> seen_;
  int leafDepth_ = -1;
  bool havePrev_ = false;
  NtxEntry prev_;
};

}  // namespace

std::vector<std::string> checkNtxStructure(File& file, std::vector<NtxEntry>* entriesOut) {
  IndexLock lock(file, LockKind::Shared);
  if (entriesOut) entriesOut->clear();
  return Checker(file, entriesOut).run();
}

}  // namespace pos
