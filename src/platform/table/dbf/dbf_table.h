#pragma once
// One open DBF file shared with other processes: records by number, the
// record count, appends and the byte-range locks of the suite's layout.
//
// Shared tables keep nothing that another process can change except the
// header's field layout: records are read when asked for and the count is
// re-read on request. An exclusive table (open-mode lock held exclusively)
// keeps its count and takes no record, file or append locks.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/file_system.h"
#include "platform/table/dbf/dbf_header.h"

namespace pos {

class DbfTable {
 public:
  // Takes the open-mode lock with one try and reads the header. nullptr
  // when another holder refuses the mode; a damaged or marked header is an
  // RtError naming `displayName`.
  static std::unique_ptr<DbfTable> open(std::unique_ptr<File> file, std::string displayName,
                                        bool exclusive, bool readOnly);

  const DbfHeader& header() const { return hdr_; }
  const std::string& displayName() const { return name_; }
  bool exclusive() const { return exclusive_; }
  bool readOnly() const { return readOnly_; }
  uint16_t recordLength() const { return hdr_.recordLength; }
  std::string blankRecord() const { return std::string(hdr_.recordLength, ' '); }
  File& file() { return *file_; }

  // The count as last seen; refreshCount() reads it from the header (shared).
  uint32_t count() const { return count_; }
  uint32_t refreshCount();

  // One read of the whole record; a record the file does not hold in full is
  // a damaged-table error.
  void readRecord(uint32_t recno, std::string& buf);
  // Records first .. first+n-1 in one read.
  void readRecords(uint32_t first, uint32_t n, std::string& buf);
  // One write of the whole record.
  void writeRecord(uint32_t recno, const std::string& buf);
  // Adds a blank record under the append lock (count re-read inside it) and
  // returns its number. The record is not locked.
  uint32_t appendBlank();

  // The append lock held across appends (one try); released by
  // releaseAppendLock. Always had on an exclusive table.
  bool tryHoldAppendLock();
  void releaseAppendLock();
  bool holdsAppendLock() const { return appendHeld_; }
  bool tryLockRecord(uint32_t recno);
  void unlockRecord(uint32_t recno);
  bool tryLockFile();
  void unlockFile();

  // Puts today's date into header bytes 1..3 when records were written since
  // the last time; then, with sync, flushes the file to the disk.
  void finishBatch(bool sync);

 private:
  DbfTable(std::unique_ptr<File> file, std::string name, bool exclusive, bool readOnly);
  uint64_t recordPos(uint32_t recno) const;
  // A count the file cannot hold is a damaged-table error naming both numbers.
  void checkCountFits(uint32_t count);
  [[noreturn]] void damagedTable(const std::string& what) const;

  std::unique_ptr<File> file_;
  std::string name_;
  bool exclusive_;
  bool appendHeld_ = false;
  bool readOnly_;
  DbfHeader hdr_;
  uint32_t count_ = 0;
  bool wroteSinceDate_ = false;
  bool wroteSinceSync_ = false;
};

}  // namespace pos
