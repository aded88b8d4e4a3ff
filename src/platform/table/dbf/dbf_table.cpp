#include "platform/table/dbf/dbf_table.h"

#include <cstring>
#include <ctime>

#include "platform/runtime/error.h"
#include "platform/table/lock_layout.h"

namespace pos {

DbfTable::DbfTable(std::unique_ptr<File> file, std::string name, bool exclusive, bool readOnly)
    : file_(std::move(file)), name_(std::move(name)), exclusive_(exclusive), readOnly_(readOnly) {}

std::unique_ptr<DbfTable> DbfTable::open(std::unique_ptr<File> file, std::string displayName,
                                         bool exclusive, bool readOnly) {
  // The mode lock comes before the header: a table held exclusively elsewhere
  // is refused even while its first byte is still marked.
  LockKind kind = exclusive ? LockKind::Exclusive : LockKind::Shared;
  if (!file->tryLock(locks::kOpenModeOffset, locks::kOpenModeLength, kind)) return nullptr;
  std::unique_ptr<DbfTable> t(
      new DbfTable(std::move(file), std::move(displayName), exclusive, readOnly));
  t->hdr_ = readDbfHeader(*t->file_, t->name_, readOnly);
  t->count_ = t->hdr_.recCount;
  t->checkCountFits(t->count_);
  return t;
}

void DbfTable::checkCountFits(uint32_t count) {
  // The count is read before the size: another program appends the record
  // before it raises the count, so a sound count never exceeds the records
  // the file holds at a later look.
  const uint64_t size = file_->size();
  const uint64_t need = hdr_.headerLength + uint64_t{count} * hdr_.recordLength;
  if (need <= size) return;
  const uint64_t held = size > hdr_.headerLength ? (size - hdr_.headerLength) / hdr_.recordLength : 0;
  damagedTable("the header counts " + std::to_string(count) + " records but the file holds " +
               std::to_string(held) + " (" + std::to_string(size) + " bytes)");
}

void DbfTable::damagedTable(const std::string& what) const {
  throw RtError::damaged("Damaged table: " + name_ + ": " + what, "read", name_);
}

uint64_t DbfTable::recordPos(uint32_t recno) const {
  return hdr_.headerLength + static_cast<uint64_t>(recno - 1) * hdr_.recordLength;
}

uint32_t DbfTable::refreshCount() {
  if (exclusive_) return count_;
  unsigned char b[4];
  if (file_->readAt(kDbfCountOffset, b, 4) != 4) return count_;
  const uint32_t n = readU32(b);
  if (n > count_) checkCountFits(n);
  count_ = n;
  return count_;
}

void DbfTable::readRecord(uint32_t recno, std::string& buf) {
  buf.resize(hdr_.recordLength);
  size_t n = file_->readAt(recordPos(recno), buf.data(), buf.size());
  // Others write a record before they count it: a counted record the file
  // does not hold is damage, never a blank record.
  if (n < buf.size()) {
    damagedTable("record " + std::to_string(recno) + " is cut short (" + std::to_string(n) +
                 " of " + std::to_string(buf.size()) + " bytes)");
  }
}

void DbfTable::readRecords(uint32_t first, uint32_t n, std::string& buf) {
  buf.resize(static_cast<size_t>(n) * hdr_.recordLength);
  size_t got = file_->readAt(recordPos(first), buf.data(), buf.size());
  if (got < buf.size()) {
    damagedTable("records " + std::to_string(first) + " to " + std::to_string(first + n - 1) +
                 " are cut short (" + std::to_string(got) + " of " + std::to_string(buf.size()) +
                 " bytes)");
  }
}

void DbfTable::writeRecord(uint32_t recno, const std::string& buf) {
  // Only records the header counts are written; appends go through appendBlank.
  if (recno < 1 || recno > count_) {
    throw RtError("Record " + std::to_string(recno) + " is outside the " + std::to_string(count_) +
                      " records of " + name_,
                  "write", name_);
  }
  file_->writeAt(recordPos(recno), buf.data(), hdr_.recordLength);
  wroteSinceDate_ = wroteSinceSync_ = true;
}

bool DbfTable::tryHoldAppendLock() {
  if (exclusive_ || appendHeld_) return true;
  appendHeld_ = file_->tryLock(locks::kAppendOffset, locks::kAppendLength, LockKind::Exclusive);
  return appendHeld_;
}

void DbfTable::releaseAppendLock() {
  if (!appendHeld_) return;
  appendHeld_ = false;
  file_->unlock(locks::kAppendOffset, locks::kAppendLength);
}

uint32_t DbfTable::appendBlank() {
  // A held append lock stays held for the appends that follow.
  const bool own = !exclusive_ && !appendHeld_;
  if (own) file_->lockWait(locks::kAppendOffset, locks::kAppendLength, LockKind::Exclusive);
  struct Release {
    DbfTable* t;
    bool own;
    ~Release() {
      try {
        if (own) t->file_->unlock(locks::kAppendOffset, locks::kAppendLength);
      } catch (...) {
      }
    }
  } release{this, own};
  uint32_t n = refreshCount();
  if (n == UINT32_MAX) throw RtError("Table is full: " + name_, "append", name_);
  // The record and the end-of-file byte first, the count last: a crash in
  // between leaves a table whose count does not yet include the record.
  std::string rec(hdr_.recordLength + 1u, ' ');
  rec.back() = static_cast<char>(kDbfEof);
  file_->writeAt(recordPos(n + 1), rec.data(), rec.size());
  unsigned char b[4];
  writeU32(b, n + 1);
  file_->writeAt(kDbfCountOffset, b, 4);
  count_ = n + 1;
  wroteSinceDate_ = wroteSinceSync_ = true;
  return count_;
}

bool DbfTable::tryLockRecord(uint32_t recno) {
  if (exclusive_) return true;
  return file_->tryLock(locks::recordOffset(recno), locks::kRecordLength, LockKind::Exclusive);
}

void DbfTable::unlockRecord(uint32_t recno) {
  if (!exclusive_) file_->unlock(locks::recordOffset(recno), locks::kRecordLength);
}

bool DbfTable::tryLockFile() {
  if (exclusive_) return true;
  return file_->tryLock(locks::kFileOffset, locks::kFileLength, LockKind::Exclusive);
}

void DbfTable::unlockFile() {
  if (!exclusive_) file_->unlock(locks::kFileOffset, locks::kFileLength);
}

void DbfTable::finishBatch(bool sync) {
  if (wroteSinceDate_) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    unsigned char b[3] = {dbfYearByte(tm.tm_year + 1900), static_cast<unsigned char>(tm.tm_mon + 1),
                          static_cast<unsigned char>(tm.tm_mday)};
    file_->writeAt(kDbfDateOffset, b, 3);
    wroteSinceDate_ = false;
  }
  if (sync && wroteSinceSync_) {
    file_->sync();
    wroteSinceSync_ = false;
  }
}

}  // namespace pos
