#pragma once
// One work area: an open table, its indexes, record pointer, filter, locks
// and the pending changes of the current record.
//
// The record buffer is read from the file whenever the pointer moves or a
// lock is taken; changes stay in the buffer until the pointer moves, a lock
// is released or the area is committed, and then go out as one write of the
// whole record followed by the index updates (old key out, new key in).
// Navigation in index order keeps no state in the index: the position is the
// (key, record number) of the entry the record was reached through, or of
// the record itself when it came another way. A step forward without a
// filter leaves the record unread until something asks for it: a lock that
// follows reads it anyway, and reading it twice would cost a call and tell
// nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/area_index.h"
#include "platform/table/dbf/dbf_table.h"
#include "platform/table/expr/expression.h"
#include "platform/table/recent_records.h"
#include "platform/value/value.h"

namespace pos {

class Workspace;
struct FieldInfo;

class WorkArea {
 public:
  WorkArea(Workspace& ws, int number);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  Workspace& workspace() const { return ws_; }
  bool used() const { return table_ != nullptr; }
  const std::string& alias() const { return alias_; }
  DbfTable* table() const { return table_.get(); }

  // False when another holder refused the open mode; errors are RtErrors.
  bool open(std::string_view name, bool exclusive, bool readOnly);
  void close();

  // --- indexes
  void addIndex(std::string_view name);
  void clearIndexes();
  void setOrder(int n);
  int order() const { return order_; }
  size_t indexCount() const { return indexes_.size(); }
  AreaIndex& index(size_t i) { return *indexes_[i]; }
  // Refuses to write over a table, or over an index on another key
  // expression unless replaceOtherKey.
  void createIndex(std::string_view name, std::string_view expr, bool replaceOtherKey = true);
  // Reads every index of the area once, front to back, and checks what a
  // reader relies on; a fault is a damaged-index error naming the file.
  void verifyIndexes();

  // --- navigation
  void goTop();
  void goBottom();
  void skip(long n);
  void go(uint32_t recno);
  bool seek(const Value& key);
  // The record number seek would go to, found in the controlling index
  // alone: neither the position nor the record buffer changes and no
  // record is read. Only for an area without a filter.
  std::optional<uint32_t> lookUp(const Value& key);
  // The record numbers of up to `n` entries of the controlling index after
  // `at` (from its first entry without one), read in one index operation,
  // each checked as a step checks it; returns the last of those entries.
  // The position and the record stay. For a walk that decides on a copy of
  // the records: only without a filter.
  std::optional<NtxEntry> recnosAfter(const std::optional<NtxEntry>& at, size_t n,
                                      std::vector<uint32_t>& recnos);
  // Moves to record `recno` without reading it: a lock that follows reads
  // it, and so does anything else that asks for it first.
  void goUnread(uint32_t recno);
  bool eof() const { return used() && eof_; }
  bool bof() const { return used() && bof_; }
  bool found() const { return used() && found_; }
  uint32_t recno() const { return used() ? recno_ : 0; }
  uint32_t recCount();

  void setFilter(std::string_view condition);
  std::string filter() const { return filter_ ? filter_->text() : std::string(); }

  // --- fields of the current record
  std::vector<FieldInfo> fieldInfos() const;
  Value field(std::string_view name) const;
  std::optional<Value> findField(std::string_view name) const;
  // Value of a field in a record buffer of this table (for key expressions).
  std::optional<Value> fieldIn(const char* record, std::string_view name) const;
  void setField(std::string_view name, const Value& v);
  bool deleted() const;
  void setDeleted(bool d);
  const std::string& recordBytes() const {
    readDeferred();
    return rec_;
  }

  // --- locks
  bool recordLock();
  bool fileLock();
  // False (the caller sets the network-error flag) when the new record
  // could not be locked; the record is appended all the same.
  bool append();
  void unlock();
  bool holdsRecordLock(uint32_t recno) const;
  bool holdsFileLock() const { return fileLocked_; }

  // Writes the pending changes of the current record.
  void flush();
  // flush, the header's update date and, with sync, the disk.
  void commit(bool sync);

 private:
  const AreaIndex* controlling() const;
  AreaIndex* controlling();
  void requireUsed(const char* op) const;
  // The start of a move to a record by its number: false (and past the
  // end) when the table has no such record.
  bool goInRange(uint32_t recno);
  // The controlling index of a look at the index alone (no filter).
  AreaIndex& unfilteredIndex(const char* op, const char* what);
  // An index entry's record number is one of the table's (damage if not).
  void checkEntry(const AreaIndex& idx, uint32_t recno);
  void load(uint32_t recno);
  void reread();
  // Reads the record a step left unread.
  void readDeferred() const;
  std::string positionKey(const AreaIndex& idx) const;
  void toPhantom();
  void resetPosition();
  bool visible();
  // True when the filter hides the record on a recent copy (no read of its own).
  bool hiddenOnCopy(uint32_t recno);
  void releaseRecordLocks();
  std::string keyOf(const AreaIndex& idx, const std::string& record) const;
  bool loadEntry(const std::optional<NtxEntry>& e);
  void buildIndex(File& file, std::string_view expr);
  void installIndex(File& built, const std::string& builtPath, const std::string& target);

  // Single steps of skip; false when the end (or top) was met.
  bool stepForward();
  bool stepBackward();
  // First visible record from `e` on, in the given direction.
  bool settleForward(std::optional<NtxEntry> e);
  bool settleBackward(std::optional<NtxEntry> e);
  bool settleForward(uint32_t from);
  bool settleBackward(uint32_t from);

  Workspace& ws_;
  int number_;
  std::unique_ptr<DbfTable> table_;
  std::string alias_;
  std::vector<std::unique_ptr<AreaIndex>> indexes_;
  int order_ = 0;
  std::optional<Expression> filter_;
  RecentRecords recent_;  // for runs of records the filter hides

  uint32_t recno_ = 0;
  bool eof_ = false, bof_ = false, found_ = false;
  mutable std::string rec_;     // current record with pending changes
  mutable std::string loaded_;  // the record as read (the index holds its keys)
  bool dirty_ = false;
  mutable bool unread_ = false;  // rec_ and loaded_ not read yet
  std::string unreadKey_;        // the index key of an unread record,
  const AreaIndex* unreadKeyOf_ = nullptr;  // in this index
  // The controlling index's entry the current record was reached through.
  // A skip goes on from it rather than from the record's key: an index
  // whose keys disagree with its records cannot lead a walk back to entries
  // already passed, and a record another workstation moves meanwhile is
  // met again at its new place rather than jumping over the ones between.
  // Dropped when the position comes another way and when our own change
  // moves the record's key (the walk then goes on from the new key).
  std::optional<NtxEntry> entry_;
  NtxEntry walkPosition(const AreaIndex& idx) const;

  std::vector<uint32_t> recordLocks_;
  bool fileLocked_ = false;
};

}  // namespace pos
