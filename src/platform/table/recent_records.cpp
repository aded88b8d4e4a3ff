/*
 * Serves whole records from block copies of the table. find starts a fresh copy when none is open,
 * when the copy is older than kMaxAgeUs, when the clock has gone back, or when the workspace's
 * write count has moved. It then maps the record number to a block and an offset within it, and
 * reads that block only when the buffer is too short.
 */
#include "platform/table/recent_records.h"

#include <algorithm>

#include "platform/runtime/error.h"

namespace pos {

void RecentRecords::drop() {
  open_ = false;
  hidden_ = 0;
  blocks_.clear();
}

const char* RecentRecords::find(DbfTable& table, uint32_t recno, int64_t now, uint64_t writes) {
  // The now < since_ test covers a clock that went back, which the age test alone would take as a
  // young copy.
  if (!open_ || now - since_ > kMaxAgeUs || now < since_ || writes != writes_) {
    drop();
    open_ = true;
    since_ = now;
    writes_ = writes;
    perBlock_ = uint32_t(std::max<size_t>(1, kReadBytes / table.recordLength()));
  }
  if (recno == 0 || recno > table.count()) return nullptr;
  const size_t length = table.recordLength();
  // With a 64 KiB read and 100-byte records, perBlock_ is 655, so record 700 lies in block 1 at
  // offset (699 - 655) * 100 = 4400.
  const uint32_t block = (recno - 1) / perBlock_;
  const size_t at = size_t(recno - 1 - block * perBlock_) * length;
  if (block >= blocks_.size()) blocks_.resize(block + 1);
  Block& b = blocks_[block];
  if (at + length <= b.bytes.size()) return b.bytes.data() + at;
  // An unreadable block stays unreadable until the copy is dropped, so a failing read is not tried
  // on every record.
  if (hidden_ < kHiddenFirst || b.unreadable) return nullptr;
  // A block read before the count grew is read again, longer.
  const uint32_t first = block * perBlock_ + 1;
  try {
    table.readRecords(first, std::min(perBlock_, table.count() - first + 1), b.bytes);
  } catch (const RtError&) {
    b.bytes.clear();
    b.unreadable = true;
    return nullptr;
  }
  return b.bytes.data() + at;
}

}  // namespace pos
