/*
 * Opens and closes a table in a work area, attaches indexes, reads and changes fields of the
 * current record, writes pending changes and takes locks. A field change goes into rec_ and sets
 * dirty_. flush then writes the whole record and moves index entries only for indexes whose key
 * may differ between loaded_ and rec_. Moves, order changes and lock changes call flush first, so
 * pending changes never outlive their record. A refused lock or open releases the workspace's
 * index read holds before returning false, since the caller then waits.
 */
#include "platform/table/work_area.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/runtime/error.h"
#include "platform/table/dbf/dbf_values.h"
#include "platform/table/table_names.h"
#include "platform/table/workspace.h"

namespace pos {

WorkArea::WorkArea(Workspace& ws, int number) : ws_(ws), number_(number) {}

WorkArea::~WorkArea() = default;

void WorkArea::requireUsed(const char* op) const {
  if (!table_) {
    // The area number names the area in the message, since an unused area has no alias.
    throw RtError("No table in use in work area " + std::to_string(number_), op, {}, false, true);
  }
}

bool WorkArea::open(std::string_view name, bool exclusive, bool readOnly) {
  // A table already open here is closed first, with its changes committed; an error from that
  // commit propagates before the new table is opened.
  close();
  std::string given = withExtension(name, ".dbf");
  auto path = ws_.fs().resolve(given);
  if (!path) throw RtError(notFoundText(given), "open", given, true, true).as(ErrorKind::MissingTable);
  // An exclusive mode lock needs a descriptor open for writing.
  OpenAccess access = (readOnly && !exclusive) ? OpenAccess::Read : OpenAccess::ReadWrite;
  std::string why;
  auto file = ws_.fs().open(*path, access, &why);
  if (!file) throw RtError("Cannot open " + given + ": " + why, "open", given, true, true);
  auto table = DbfTable::open(std::move(file), given, exclusive, readOnly);
  if (!table) {
    ws_.indexReadHolds().releaseAll();  // the caller waits before trying again
    return false;
  }
  table_ = std::move(table);
  // The alias is the upper-cased file name without folder or extension: "data\mastpos.DBF" gives
  // "MASTPOS".
  alias_ = upperAscii(baseName(given));
  // There is no index yet, so this lands on record 1 in record order, or on the phantom with BOF
  // for an empty table.
  goTop();
  return true;
}

void WorkArea::close() {
  if (!table_) return;
  // A commit error is held so the area still closes completely; it is thrown only after every
  // member has been reset.
  std::exception_ptr err;
  try {
    // What a closed table held is on the disk: a power cut after a close
    // loses nothing.
    commit(true);
  } catch (...) {
    err = std::current_exception();
  }
  // Closing the file drops every lock this area holds on it.
  indexes_.clear();
  recent_.drop();
  table_.reset();
  alias_.clear();
  order_ = 0;
  filter_.reset();
  recordLocks_.clear();
  fileLocked_ = false;
  dirty_ = false;
  resetPosition();
  if (err) std::rethrow_exception(err);
}

void WorkArea::resetPosition() {
  entry_.reset();
  unreadKeyOf_ = nullptr;
  recno_ = 0;
  eof_ = bof_ = found_ = false;
  unread_ = false;
  rec_.clear();
  loaded_.clear();
}

// --- indexes

void WorkArea::addIndex(std::string_view name) {
  requireUsed("add index");
  // Pending changes are written before a new index joins the set that flush keeps up to date.
  flush();
  std::string given = withExtension(name, ".ntx");
  auto path = ws_.fs().resolve(given);
  if (!path)
    throw RtError(notFoundText(given), "open index", given, true, true).as(ErrorKind::MissingTable);
  std::string why;
  auto file =
      ws_.fs().open(*path, table_->readOnly() ? OpenAccess::Read : OpenAccess::ReadWrite, &why);
  if (!file) throw RtError("Cannot open " + given + ": " + why, "open index", given, true, true);
  ws_.indexReadHolds().releaseAll();  // opening waits for the index lock
  indexes_.push_back(std::make_unique<AreaIndex>(NtxIndex::open(std::move(file)), *path));
  indexes_.back()->ntx().shareReadHolds(&ws_.indexReadHolds());
  indexes_.back()->bindTable(table_->header());
  try {
    // The key expression is tried on the blank record; if it fails, the index is removed again, so
    // the area keeps only indexes that passed.
    indexes_.back()->checkFits(*this, table_->blankRecord());
  } catch (...) {
    indexes_.pop_back();
    throw;
  }
  // The first index becomes the controlling order; adding later ones leaves the order as it is.
  if (indexes_.size() == 1) order_ = 1;
}

void WorkArea::verifyIndexes() {
  requireUsed("check index");
  for (auto& idx : indexes_) {
    // Each index is checked against the record count as the file has it now.
    std::vector<std::string> faults = checkNtxReadable(idx->ntx().file(), table_->refreshCount());
    if (faults.empty()) continue;
    std::string what = faults.front();
    // Three faults read as the first fault followed by "(and 2 more faults)".
    if (faults.size() > 1) what += " (and " + std::to_string(faults.size() - 1) + " more faults)";
    // The first damaged index stops the check; the indexes after it are not read.
    throw RtError::damaged("Index file damaged: " + idx->path() + ": " + what, "check index",
                           idx->path());
  }
}

void WorkArea::clearIndexes() {
  if (!table_) return;
  // Pending changes go out while the indexes still exist, so their keys move with the record.
  flush();
  indexes_.clear();
  // unreadKeyOf_ may point at one of the indexes just freed, so it is cleared with them.
  unreadKeyOf_ = nullptr;
  order_ = 0;
  entry_.reset();
}

void WorkArea::setOrder(int n) {
  requireUsed("set order");
  // Order 0 is allowed and means record order; 1 up to the index count picks an index.
  if (n < 0 || n > static_cast<int>(indexes_.size())) {
    throw RtError("No index number " + std::to_string(n) + " in " + alias_, "set order", alias_,
                  false, true);
  }
  // The flush runs under the old order. entry_ belongs to the old index, so it is dropped and the
  // next skip starts from the record's key in the new one.
  flush();
  order_ = n;
  entry_.reset();
}

const AreaIndex* WorkArea::controlling() const {
  // order_ counts from 1, while indexes_ counts from 0.
  return order_ > 0 ? indexes_[order_ - 1].get() : nullptr;
}

AreaIndex* WorkArea::controlling() { return order_ > 0 ? indexes_[order_ - 1].get() : nullptr; }

std::string WorkArea::keyOf(const AreaIndex& idx, const std::string& record) const {
  return idx.keyOf(*this, record.data());
}

// --- fields

std::vector<FieldInfo> WorkArea::fieldInfos() const {
  std::vector<FieldInfo> out;
  if (!table_) return out;
  for (const auto& f : table_->header().fields)
    out.push_back({f.name, f.type, f.length, f.decimals});
  return out;
}

std::optional<Value> WorkArea::fieldIn(const char* record, std::string_view name) const {
  if (!table_) return std::nullopt;
  int i = table_->header().fieldIndex(name);
  // An unknown name gives no value here; field turns that into an error.
  if (i < 0) return std::nullopt;
  const DbfField& f = table_->header().fields[i];
  // The field is decoded from its fixed offset and length within the record buffer.
  return decodeDbfValue(f, std::string_view(record + f.offset, f.length));
}

std::optional<Value> WorkArea::findField(std::string_view name) const {
  if (!table_) return std::nullopt;
  // A record that a step left unread is read now, before its field is decoded.
  readDeferred();
  return fieldIn(rec_.data(), name);
}

Value WorkArea::field(std::string_view name) const {
  requireUsed("read field");
  auto v = findField(name);
  if (!v) {
    throw RtError("Field does not exist: " + upperAscii(name), "read field", alias_, false, true)
        .as(ErrorKind::UnknownField);
  }
  return *v;
}

void WorkArea::setField(std::string_view name, const Value& v) {
  requireUsed("write field");
  int i = table_->header().fieldIndex(name);
  if (i < 0) {
    throw RtError("Field does not exist: " + upperAscii(name), "write field", alias_, false, true)
        .as(ErrorKind::UnknownField);
  }
  if (table_->readOnly()) {
    throw RtError("Table is read-only: " + alias_, "write field", alias_, false, true);
  }
  // At EOF the write is dropped without an error.
  if (eof_) return;  // the blank record past the end takes no values
  // A shared open needs either the file lock or this record's lock; an exclusive open needs
  // neither.
  if (!table_->exclusive() && !fileLocked_ && !holdsRecordLock(recno_)) {
    throw RtError("Record not locked: " + alias_ + " record " + std::to_string(recno_),
                  "write field", alias_, false, true);
  }
  const DbfField& f = table_->header().fields[i];
  std::string bytes = encodeDbfValue(f, v, alias_);
  readDeferred();
  // Writing the same bytes leaves dirty_ as it was, so an unchanged value causes no record write.
  if (rec_.compare(f.offset, f.length, bytes) != 0) {
    std::memcpy(rec_.data() + f.offset, bytes.data(), f.length);
    dirty_ = true;
  }
}

bool WorkArea::deleted() const {
  if (!table_) return false;
  readDeferred();
  // Byte 0 is the deletion flag: '*' means deleted and ' ' means not. An empty buffer counts as
  // not deleted.
  return !rec_.empty() && rec_[0] == '*';
}

void WorkArea::setDeleted(bool d) {
  requireUsed(d ? "delete" : "recall");
  if (table_->readOnly()) {
    throw RtError("Table is read-only: " + alias_, d ? "delete" : "recall", alias_, false, true);
  }
  if (eof_) return;
  if (!table_->exclusive() && !fileLocked_ && !holdsRecordLock(recno_)) {
    throw RtError("Record not locked: " + alias_ + " record " + std::to_string(recno_),
                  d ? "delete" : "recall", alias_, false, true);
  }
  char flag = d ? '*' : ' ';
  readDeferred();
  if (rec_[0] != flag) {
    rec_[0] = flag;
    dirty_ = true;
  }
}

// --- writing

void WorkArea::flush() {
  if (!dirty_ || !table_) return;
  table_->writeRecord(recno_, rec_);
  // The workspace's write count moves, which ends every RecentRecords copy, so a filter run never
  // decides on bytes older than this write.
  ws_.noteTableWrite();
  // A change outside the keys' fields (the usual case) cannot move a key.
  bool keysMayMove = false;
  // The keys themselves are computed below only for indexes that report a possible change.
  for (auto& idx : indexes_) keysMayMove = keysMayMove || idx->keyMayDiffer(loaded_, rec_);
  if (!keysMayMove) {
    loaded_ = rec_;
    dirty_ = false;
    return;
  }
  // loaded_ is moved out before it is replaced, because its bytes give the key still stored in the
  // index.
  std::string old = std::move(loaded_);
  loaded_ = rec_;
  dirty_ = false;
  // The record moves to its new key; a skip goes on from there.
  entry_.reset();
  for (auto& idx : indexes_) {
    if (!idx->keyMayDiffer(old, rec_)) continue;
    std::string oldKey = keyOf(*idx, old);
    std::string newKey = keyOf(*idx, rec_);
    // Equal keys keep their entry, so only a real change costs a remove and an insert.
    if (oldKey == newKey) continue;
    // Both entries carry recno_, so only this record's entry moves, even among duplicate keys.
    idx->ntx().remove({oldKey, recno_});
    idx->ntx().insert({newKey, recno_});
  }
}

void WorkArea::commit(bool sync) {
  if (!table_) return;
  flush();
  // finishBatch writes the header's update date and, with sync, the table reaches the disk before
  // the indexes.
  table_->finishBatch(sync);
  if (sync)
    for (auto& idx : indexes_) idx->ntx().syncChanges();
}

// --- locks

bool WorkArea::holdsRecordLock(uint32_t recno) const {
  return std::find(recordLocks_.begin(), recordLocks_.end(), recno) != recordLocks_.end();
}

void WorkArea::releaseRecordLocks() {
  for (uint32_t r : recordLocks_) table_->unlockRecord(r);
  recordLocks_.clear();
}

bool WorkArea::recordLock() {
  requireUsed("lock record");
  // An exclusive open or a file lock already covers every record.
  if (table_->exclusive() || fileLocked_) return true;
  if (table_->readOnly()) return false;  // a descriptor opened for reading takes no write lock
  flush();
  if (!eof_ && holdsRecordLock(recno_)) {
    readDeferred();
    // Already ours: while we hold the lock no other workstation can have
    // locked, and so written, the record, and the flush just put our pending
    // changes into the file, so a re-read would return the buffer as it is.
    // Releasing and locking again would only open a gap in which another
    // workstation could take the record. The area's other locks still go.
    for (uint32_t r : recordLocks_)
      if (r != recno_) table_->unlockRecord(r);
    recordLocks_.assign(1, recno_);
    return true;
  }
  // Locking another record gives up every earlier record lock, so the area holds one record lock
  // at most.
  releaseRecordLocks();
  if (!table_->tryLockRecord(recno_)) {
    ws_.indexReadHolds().releaseAll();  // the caller waits before trying again
    return false;
  }
  recordLocks_.push_back(recno_);
  // The record is read again under the lock, so the buffer shows what other workstations wrote;
  // the phantom has nothing to read.
  if (!eof_) reread();
  return true;
}

bool WorkArea::fileLock() {
  requireUsed("lock file");
  if (table_->exclusive() || fileLocked_) return true;
  if (table_->readOnly()) return false;
  flush();
  // A file lock replaces the area's record locks.
  releaseRecordLocks();
  if (!table_->tryLockFile()) {
    ws_.indexReadHolds().releaseAll();
    return false;
  }
  fileLocked_ = true;
  if (!eof_) reread();
  return true;
}

bool WorkArea::append() {
  requireUsed("append");
  if (table_->readOnly())
    throw RtError("Table is read-only: " + alias_, "append", alias_, false, true);
  flush();
  releaseRecordLocks();
  ws_.indexReadHolds().releaseAll();  // the append lock is waited for
  uint32_t n = table_->appendBlank();
  ws_.noteTableWrite();
  recno_ = n;
  // The new record is the blank one, so rec_ and loaded_ start equal and nothing is pending.
  rec_ = loaded_ = table_->blankRecord();
  unread_ = false;
  eof_ = bof_ = found_ = false;
  // The append stands whatever happens to the lock; the return value only says whether the new
  // record is locked.
  bool locked = fileLocked_ || table_->exclusive();
  if (!locked && table_->tryLockRecord(n)) {
    recordLocks_.push_back(n);
    locked = true;
  }
  // Each index gets the blank record's key; a later flush moves it once fields are set.
  for (auto& idx : indexes_) idx->ntx().insert({keyOf(*idx, rec_), n});
  return locked;
}

void WorkArea::unlock() {
  if (!table_) return;
  flush();
  releaseRecordLocks();
  if (fileLocked_) {
    table_->unlockFile();
    fileLocked_ = false;
  }
}

}  // namespace pos
