/*
 * Allocates pages for an index update and commits it so that the file stays readable between its
 * writes. The updater makes one PageWriter per update: load records the pages met on the descent,
 * reserve takes pages off the free list before writeNew fills them, and a commit call ends the
 * update and returns the header and the written pages.
 */
#include "platform/table/ntx/ntx_page_writer.h"

namespace pos::ntx {

void checkUpdatable(const UpdateContext& ctx, const NtxEntry& e) {
  // With fewer than two keys a page, a split would leave a half with no keys.
  if (ctx.header.maxKeys < 2)
    throwUsage(ctx.file.path(), "Index pages too small to update", "update index");
  if (e.key.size() != ctx.header.keySize)
    throwUsage(ctx.file.path(),
               "Key length " + std::to_string(e.key.size()) + " differs from key size " +
                   std::to_string(ctx.header.keySize),
               "update index");
}

PageWriter::PageWriter(UpdateContext& ctx) : ctx_(ctx), freeHead_(ctx.header.freeList) {
  res_.header = ctx.header;
  res_.headerBytes = ctx.headerBytes;
}

void PageWriter::damaged(const std::string& what) const {
  throwDamaged(ctx_.file.path(), what, "update index");
}

PagePtr PageWriter::load(uint32_t off) {
  taken_.insert(off);
  return ctx_.page(off);
}

uint32_t PageWriter::writeNew(const Node& node) {
  auto p = std::make_shared<NtxPage>(Geometry::of(ctx_.header));
  p->fromNode(node);
  uint32_t off = allocate();
  ctx_.file.writeAt(off, p->data(), kPageSize);
  res_.written.emplace_back(off, std::move(p));
  return off;
}

UpdateResult PageWriter::commitInPlace(uint32_t off, const NtxPage& p) {
  bumpHeader(ctx_.header.root, ctx_.header.freeList);
  ctx_.file.writeAt(off, p.data(), kPageSize);
  res_.written.emplace_back(off, std::make_shared<NtxPage>(p));
  return std::move(res_);
}

UpdateResult PageWriter::commitNewRoot(uint32_t root, const std::vector<uint32_t>& replaced) {
  // Reserved pages not used still link to each other and on to the rest.
  const uint32_t rest = used_ < reserved_.size() ? reserved_[used_] : freeHead_;
  bumpHeader(root, rest);
  // Each replaced page is overwritten with a link to the next one, the last page linking to
  // `rest`; only then does the header's free list point at the first. For example, replaced A, B,
  // C give A→B, B→C and C→rest.
  if (!replaced.empty()) {
    std::array<uint8_t, kPageSize> buf{};
    for (size_t i = 0; i < replaced.size(); ++i) {
      put32(buf.data(), i + 1 < replaced.size() ? replaced[i + 1] : rest);
      ctx_.file.writeAt(replaced[i], buf.data(), kPageSize);
    }
    setHeader(root, replaced.front());
  }
  res_.freed = replaced;
  return std::move(res_);
}

void PageWriter::reserve(size_t pages) {
  if (freeHead_ == 0) return;
  const uint64_t fileSize = ctx_.file.size();
  while (freeHead_ != 0 && reserved_.size() < pages) {
    uint32_t off = freeHead_;
    // A free page this update already read on the descent, or already reserved, ends the update as
    // damaged, so the list cannot hand out a page just read, nor loop.
    if (!taken_.insert(off).second) damaged("free list holds a page in use");
    uint8_t next[4];
    if (ctx_.file.readAt(off, next, sizeof next) != sizeof next)
      damaged("free page " + hexOffset(off) + " beyond the end of the file");
    freeHead_ = get32(next);
    // Each link must be a page boundary past the header page, with the whole page inside the file.
    if (freeHead_ != 0 && (freeHead_ % kPageSize != 0 || freeHead_ < kPageSize ||
                           freeHead_ + uint64_t{kPageSize} > fileSize))
      damaged("bad free page link " + hexOffset(freeHead_));
    reserved_.push_back(off);
  }
  // The tree is unchanged, so the counter stays: cached pages remain good.
  setHeader(ctx_.header.root, freeHead_);
}

uint32_t PageWriter::allocate() {
  if (used_ < reserved_.size()) return reserved_[used_++];
  // New pages start at the file size rounded up to a page boundary: a 2500-byte file gives 3072.
  if (end_ == 0) end_ = (ctx_.file.size() + kPageSize - 1) / kPageSize * kPageSize;
  // Page offsets are stored as 32 bits, so the file cannot grow past that range.
  if (end_ + kPageSize > UINT32_MAX) damaged("index too large");
  auto off = static_cast<uint32_t>(end_);
  end_ += kPageSize;
  return off;
}

void PageWriter::bumpHeader(uint32_t root, uint32_t freeList) {
  res_.header.counter = static_cast<uint16_t>(ctx_.header.counter + 1);
  setHeader(root, freeList);
}

void PageWriter::setHeader(uint32_t root, uint32_t freeList) {
  // Patch only the fields we own; bytes that later variants keep stay as they were.
  res_.header.root = root;
  res_.header.freeList = freeList;
  // The counter is at byte 2, the root at 4 and the free list at 8; the whole header page is then
  // written back from this copy.
  put16(res_.headerBytes.data() + 2, res_.header.counter);
  put32(res_.headerBytes.data() + 4, root);
  put32(res_.headerBytes.data() + 8, freeList);
  ctx_.file.writeAt(0, res_.headerBytes.data(), kPageSize);
}

}  // namespace pos::ntx
