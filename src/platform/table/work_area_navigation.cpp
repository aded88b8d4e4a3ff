// Moving the record pointer of a work area: record order or the controlling
// index, with the filter applied and xBase end conditions (past the end:
// EOF on the blank record count + 1; before the top: BOF on the first record).
#include "platform/runtime/error.h"
#include "platform/table/record_names.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"

namespace pos {

// Reading by number drops entry_; loadEntry sets it again afterwards when the record came through
// the index.
void WorkArea::load(uint32_t recno) {
  entry_.reset();
  table_->readRecord(recno, rec_);
  loaded_ = rec_;
  recno_ = recno;
  eof_ = false;
  unread_ = false;
}

// Rereads the current record in place, keeping entry_; pending changes in rec_ are overwritten, so
// every caller flushes first.
void WorkArea::reread() {
  table_->readRecord(recno_, rec_);
  loaded_ = rec_;
  unread_ = false;
}

// It works through mutable members, so even a const field read can perform the deferred read.
void WorkArea::readDeferred() const {
  if (!unread_) return;
  table_->readRecord(recno_, rec_);
  loaded_ = rec_;
  unread_ = false;
}

std::string WorkArea::positionKey(const AreaIndex& idx) const {
  // The key kept for an unread record is that of the index it was reached
  // through; another order, or a record reached another way, needs the record.
  if (unread_ && unreadKeyOf_ == &idx) return unreadKey_;
  readDeferred();
  return keyOf(idx, loaded_);
}

void WorkArea::toPhantom() {
  entry_.reset();
  // The phantom is record count + 1 with a blank buffer: on a table of 10 records, recno becomes
  // 11.
  recno_ = table_->count() + 1;
  rec_ = loaded_ = table_->blankRecord();
  eof_ = true;
  unread_ = false;
}

bool WorkArea::visible() {
  if (!filter_) return true;
  RecordNames names(*this, rec_.data());
  Value v = filter_->eval(names);
  // Only a logical false hides the record; any other result shows it.
  return !v.isLogical() || v.logical();
}

bool WorkArea::hiddenOnCopy(uint32_t recno) {
  if (!filter_) return false;
  const char* r = recent_.find(*table_, recno, ws_.clock().nowUs(), ws_.tableWrites());
  if (!r) return false;
  RecordNames names(*this, r);
  Value v = filter_->eval(names);
  // Unlike visible, a result that is not logical does not hide the record here; the record then
  // gets its own read and visible decides.
  return v.isLogical() && !v.logical();
}

bool WorkArea::loadEntry(const std::optional<NtxEntry>& e) {
  if (!e) return false;
  // The record number is checked before the read, so a bad entry is reported as index damage.
  checkEntry(*controlling(), e->recno);
  load(e->recno);
  entry_ = *e;
  return true;
}

NtxEntry WorkArea::walkPosition(const AreaIndex& idx) const {
  // Without an entry, the walk goes on from the record's current key and number.
  if (entry_) return *entry_;
  return {positionKey(idx), recno_};
}

namespace {

// A run of records hidden by the filter waits for nothing between its
// steps: the index lock is kept across them, as a loop of the caller may
// keep it, and let go when the run ends unless that loop still wants it.
class RunOfHidden {
 public:
  // mine_ records whether this run turned holding on; only in that case does the destructor turn
  // it off.
  explicit RunOfHidden(IndexReadHolds& h) : holds_(h), mine_(!h.enabled()) {
    if (mine_) holds_.enable(true);
  }
  ~RunOfHidden() {
    if (mine_) holds_.enable(false);
  }
  RunOfHidden(const RunOfHidden&) = delete;
  RunOfHidden& operator=(const RunOfHidden&) = delete;

 private:
  IndexReadHolds& holds_;
  bool mine_;
};

}  // namespace

bool WorkArea::settleForward(std::optional<NtxEntry> e) {
  NtxIndex& ntx = controlling()->ntx();
  // Without a filter, the first entry is taken without reading its record: position, entry and key
  // are set, and unread_ defers the read.
  if (e && !filter_) {
    // An entry outside the table's count goes through loadEntry, whose check reports it as damage.
    if (e->recno == 0 || e->recno > table_->count()) return loadEntry(e);
    recno_ = e->recno;
    entry_ = *e;
    // Keeping the key lets positionKey answer for this index without reading the record.
    unreadKey_ = std::move(e->key);
    unreadKeyOf_ = controlling();
    eof_ = false;
    unread_ = true;
    return true;
  }
  RunOfHidden run(ws_.indexReadHolds());
  for (; e; e = ntx.next(*e)) {
    workTick();  // a long run of hidden records
    // A record that the copy shows as hidden is skipped without its own read.
    if (hiddenOnCopy(e->recno)) continue;
    loadEntry(e);
    // A record that passes on the copy is still read and tested here, so only fresh bytes make a
    // record visible.
    if (visible()) return true;
    // Each hidden record found by its own read counts; after kHiddenFirst of them the copy starts
    // answering.
    recent_.noteHidden();
  }
  return false;
}

bool WorkArea::settleBackward(std::optional<NtxEntry> e) {
  NtxIndex& ntx = controlling()->ntx();
  RunOfHidden run(ws_.indexReadHolds());
  for (; e; e = ntx.prev(*e)) {
    workTick();
    if (hiddenOnCopy(e->recno)) continue;
    loadEntry(e);
    if (visible()) return true;
    recent_.noteHidden();
  }
  return false;
}

bool WorkArea::settleForward(uint32_t from) {
  for (uint32_t r = from;; ++r) {
    // The count is refreshed only when the cached one has been passed, so records appended
    // elsewhere are still reached.
    if (r > table_->count() && r > table_->refreshCount()) return false;
    workTick();
    if (hiddenOnCopy(r)) continue;
    load(r);
    if (visible()) return true;
    recent_.noteHidden();
  }
}

bool WorkArea::settleBackward(uint32_t from) {
  // r is unsigned: the loop ends after record 1, and when from is 0 it does not run at all.
  for (uint32_t r = from; r >= 1; --r) {
    workTick();
    if (hiddenOnCopy(r)) continue;
    load(r);
    if (visible()) return true;
    recent_.noteHidden();
  }
  return false;
}

void WorkArea::goTop() {
  requireUsed("go top");
  flush();
  found_ = bof_ = eof_ = false;
  // With no visible record, the area lands on the phantom with both EOF and BOF set.
  bool ok = controlling() ? settleForward(controlling()->ntx().first()) : settleForward(1u);
  if (!ok) {
    toPhantom();
    bof_ = true;
  }
}

void WorkArea::goBottom() {
  requireUsed("go bottom");
  flush();
  found_ = bof_ = eof_ = false;
  bool ok = controlling() ? settleBackward(controlling()->ntx().last())
                          : settleBackward(table_->refreshCount());
  if (!ok) {
    toPhantom();
    bof_ = true;
  }
}

bool WorkArea::stepForward() {
  // At EOF a forward step fails at once, which ends the skip.
  if (eof_) return false;
  AreaIndex* idx = controlling();
  bool ok = idx ? settleForward(idx->ntx().next(walkPosition(*idx)))
                : settleForward(recno_ + 1);
  if (!ok) toPhantom();
  return ok;
}

bool WorkArea::stepBackward() {
  AreaIndex* idx = controlling();
  bool ok;
  if (eof_) {
    // From the phantom, recno_ - 1 is the last record counted, so a backward step from EOF reaches
    // the bottom.
    ok = idx ? settleBackward(idx->ntx().last()) : settleBackward(recno_ - 1);
  } else {
    ok = idx ? settleBackward(idx->ntx().prev(walkPosition(*idx)))
             : settleBackward(recno_ - 1);
  }
  if (!ok) {
    // Running off the top lands on the first visible record with BOF set.
    goTop();
    bof_ = true;
  }
  return ok;
}

void WorkArea::skip(long n) {
  requireUsed("skip");
  flush();
  found_ = false;
  if (n == 0) {
    // skip(0) rereads the current record and changes nothing else.
    if (!eof_) reread();
    return;
  }
  bof_ = false;
  if (n > 0) {
    // The loop stops at the first step that fails, leaving EOF or BOF as that step set them.
    for (long i = 0; i < n && stepForward(); ++i) {
    }
  } else {
    for (long i = 0; i < -n && stepBackward(); ++i) {
    }
  }
}

bool WorkArea::goInRange(uint32_t recno) {
  requireUsed("go");
  flush();
  found_ = bof_ = false;
  // The count is reread only for a number past the cached one.
  if (recno > table_->count()) table_->refreshCount();
  if (recno >= 1 && recno <= table_->count()) return true;
  toPhantom();
  return false;
}

void WorkArea::go(uint32_t recno) {
  if (goInRange(recno)) load(recno);
}

bool WorkArea::seek(const Value& key) {
  requireUsed("seek");
  flush();
  found_ = bof_ = false;
  AreaIndex* idx = controlling();
  if (!idx) throw RtError("No controlling index in " + alias_, "seek", alias_, false, true);
  std::string s = idx->searchBytes(key);
  NtxIndex& ntx = idx->ntx();
  // Entries whose key starts with the search bytes are tried in order until one passes the filter,
  // so a seek for "AB" may land on "ABC".
  for (auto e = ntx.seek(s); e && e->key.compare(0, s.size(), s) == 0; e = ntx.next(*e)) {
    loadEntry(e);
    if (visible()) return found_ = true;
  }
  // A failed seek leaves the area on the phantom with EOF set and found_ false.
  toPhantom();
  return false;
}

AreaIndex& WorkArea::unfilteredIndex(const char* op, const char* what) {
  requireUsed(op);
  AreaIndex* idx = controlling();
  if (!idx) throw RtError("No controlling index in " + alias_, op, alias_, false, true);
  // A look at the index alone cannot apply a filter, so an area with a filter is refused.
  if (filter_) throw RtError(std::string(what) + " needs an area without a filter: " + alias_, op, alias_);
  return *idx;
}

void WorkArea::checkEntry(const AreaIndex& idx, uint32_t recno) {
  if (recno == 0) {
    throw RtError::damaged("Index file damaged: " + idx.path() + ": entry for record 0",
                           "read index", idx.path());
  }
  // Another program may have appended the record after our last look at the count.
  if (recno > table_->count() && recno > table_->refreshCount()) {
    throw RtError::damaged("Index file damaged: " + idx.path() + ": entry for record " +
                               std::to_string(recno) + " beyond the table's " +
                               std::to_string(table_->count()) + " records",
                           "read index", idx.path());
  }
}

std::optional<uint32_t> WorkArea::lookUp(const Value& key) {
  AreaIndex& idx = unfilteredIndex("seek", "A look-up");
  const std::string s = idx.searchBytes(key);
  auto e = idx.ntx().seek(s);
  // Only the first matching entry is looked at; its record is neither read nor filtered.
  if (!e || e->key.compare(0, s.size(), s) != 0) return std::nullopt;
  checkEntry(idx, e->recno);
  return e->recno;
}

std::optional<NtxEntry> WorkArea::recnosAfter(const std::optional<NtxEntry>& at, size_t n,
                                              std::vector<uint32_t>& recnos) {
  AreaIndex& idx = unfilteredIndex("skip", "A walk on a copy");
  std::optional<NtxEntry> last = idx.ntx().recnosAfter(at, n, recnos);
  // Every returned record number is checked, and the first bad one throws as damage.
  for (uint32_t r : recnos) checkEntry(idx, r);
  return last;
}

void WorkArea::goUnread(uint32_t recno) {
  if (!goInRange(recno)) return;
  // entry_ is dropped because this record was not reached through the index.
  entry_.reset();
  recno_ = recno;
  eof_ = false;
  unread_ = true;
  unreadKeyOf_ = nullptr;  // its key comes from the record when a step needs it
}

uint32_t WorkArea::recCount() { return table_ ? table_->refreshCount() : 0; }

void WorkArea::setFilter(std::string_view condition) {
  requireUsed("set filter");
  // A blank or all-space condition removes the filter.
  if (condition.find_first_not_of(' ') == std::string_view::npos) {
    filter_.reset();
    return;
  }
  Expression e = Expression::parse(condition);
  readDeferred();
  RecordNames names(*this, rec_.data());
  // The condition is tried on the current record to make sure it gives a logical value; if
  // evaluation throws, the old filter stays.
  if (!e.eval(names).isLogical()) {
    throw RtError("Filter is not a condition: " + std::string(condition), "set filter", alias_,
                  false, true);
  }
  filter_ = std::move(e);
}

}  // namespace pos
