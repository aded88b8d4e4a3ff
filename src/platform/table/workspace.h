#pragma once
// Work areas over shared DBF tables with NTX indexes: the table engine as the
// routines see it. Operations act on the current area. Failures other than a
// refused open (network-error flag) or a refused lock (false) are RtErrors
// that go to the general error handler given at construction, which may retry
// them or take a default.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"
#include "platform/table/lock_wait.h"
#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/value/value.h"

namespace pos {

class WorkArea;

struct FieldInfo {
  std::string name;  // upper case
  char type = 'C';   // C N L D, or another letter for fields kept as raw text
  uint16_t length = 0;
  uint8_t decimals = 0;
};

class Workspace {
 public:
  static constexpr int kMaxAreas = 250;

  Workspace(FileSystem& fs, Settings& settings, ErrorHandler& errors, Clock& clock);
  ~Workspace();

  // --- selection
  void select(int area);  // 0 selects the lowest free area
  // By alias (any letter case) or digit text; an unknown alias is the error
  // "Alias does not exist" (Retry allowed).
  void select(std::string_view aliasOrNumber);
  int current() const { return current_; }
  // Area number of an alias, 0 when no area has it.
  int areaOf(std::string_view alias) const;

  // --- network-error flag
  bool netErr() const { return netErr_; }
  void setNetErr(bool v) { netErr_ = v; }

  // --- opening and closing (current area)
  // Closes what the area holds, clears the flag, opens `name` (".dbf" added
  // when it has no extension) shared or exclusive (default mode when not
  // given). A refusal by another holder sets the flag and leaves the area
  // empty. readOnly opens take no write access and never write the file;
  // they read a marked table as if unmarked and leave the mark alone.
  void use(std::string_view name, std::optional<OpenMode> mode = std::nullopt,
           bool readOnly = false);
  bool used() const;
  bool anyUsed() const;  // a table is open in some area
  std::string alias() const;
  void close();
  void closeAll();
  void commit();     // pending changes of the current area
  void commitAll();  // of all areas

  // --- indexes (current area)
  void clearIndexes();
  void addIndex(std::string_view name);  // ".ntx" added; first added controls
  void setOrder(int n);                  // 0 = record order
  int order() const;
  // The order of the first index on `expression` (blanks around it and
  // letter case aside), 0 when none of the area's is.
  int orderOnKey(std::string_view expression) const;
  // Builds index `name` on `expr` from all records (also on a shared table),
  // replacing any file of that name in any letter case, in place. Does not
  // change the area's index list.
  // Never writes over a table (a name ending in .dbf, or a file that begins
  // like one); an existing index on another key expression is replaced only
  // with replaceOtherKey. A build that fails leaves the old index as it was,
  // or, when there was none, no file.
  void createIndex(std::string_view name, std::string_view expr, bool replaceOtherKey = true);

  // --- navigation (controlling-index order; deleted records stay visible)
  void goTop();
  void goBottom();
  void skip(long n = 1);
  void go(uint32_t recno);
  bool eof() const;
  bool bof() const;
  uint32_t recno() const;
  uint32_t recCount();
  // First entry whose key begins with the value (cut to the key length).
  bool seek(const Value& key);
  bool found() const;

  // --- filter (a condition text; records that fail it are skipped)
  void setFilter(std::string_view condition);
  std::string filter() const;

  // --- fields
  std::vector<FieldInfo> fields() const;
  Value field(std::string_view name) const;
  // A shared table needs the record or file lock; character values are cut
  // or padded to the width; a number that does not fit is an error.
  void setField(std::string_view name, const Value& v);
  bool deleted() const;
  void deleteRecord();
  void recall();

  // --- locks (current area)
  // Writes pending changes, releases the area's record locks, tries once.
  bool recordLock();
  bool fileLock();
  // Appends a blank record under the append lock; it becomes current and
  // locked. False (and the flag set) when the new record cannot be locked.
  bool append();
  // Writes pending changes and releases the area's record and file locks.
  void unlock();
  void unlockAll();

  // Shared index locks kept between reads (IndexReadHolds), for a loop that
  // waits for no key between its steps; off again when it ends. Held locks
  // are also let go before the error handler is asked.
  void holdIndexReads(bool on) { indexReads_.enable(on); }
  IndexReadHolds& indexReadHolds() { return indexReads_; }

  // Checks the current area's indexes as a reader needs them (one
  // sequential read each); damage goes to the error handler.
  void verifyIndexes();

  // A line added to every error's description while set (empty: none), for
  // a caller whose state the user needs to know when it is stopped.
  void setErrorNote(std::function<std::string()> note) {
    errors_.note = note ? [n = std::move(note)](const RtError&) { return n(); }
                        : std::function<std::string(const RtError&)>();
  }
  // A note for some errors only: empty for the others.
  void setErrorNoteFor(std::function<std::string(const RtError&)> note) {
    errors_.note = std::move(note);
  }

  // Told of every error and the answer it got, while set: for a caller that
  // must not go on as if nothing happened after an answer of Default.
  void setErrorWatch(std::function<void(const RtError&, ErrorChoice)> watch) {
    errors_.watch = std::move(watch);
  }

  // Evaluates an expression with the current area's fields (alias-> others).
  Value eval(std::string_view expression);

  WorkArea* area(int n) const;
  // Names that are not fields (the program's variables) for filters and
  // eval; nullptr for none.
  void setVariableNames(NameResolver* names) { variableNames_ = names; }
  NameResolver* variableNames() const { return variableNames_; }
  FileSystem& fs() { return fs_; }
  Clock& clock() { return clock_; }
  // How index builds wait for the index lock of the file they replace:
  // told to the program and given up as it says (none: wait as long as it takes).
  void setLockWaitNotice(LockWaitNotice notice) { lockWaitNotice_ = std::move(notice); }
  const LockWaitNotice& lockWaitNotice() const { return lockWaitNotice_; }
  // Writes to tables through this workspace so far: a copy of records read
  // before the last one may miss the program's own change.
  uint64_t tableWrites() const { return tableWrites_; }
  void noteTableWrite() { ++tableWrites_; }
  ErrorHandler& errors() { return errors_; }
  Settings& settings() { return settings_; }

 private:
  // Nothing is held while the user decides about an error.
  struct ReleasingErrors : ErrorHandler {
    ReleasingErrors(ErrorHandler& h, IndexReadHolds& r) : inner(h), reads(r) {}
    ErrorChoice decide(const RtError& e) override {
      reads.releaseAll();
      return inner.decide(e);
    }
    ErrorHandler& inner;
    IndexReadHolds& reads;
  };

  WorkArea& cur() const;
  // Passes every error on to the program's handler, with the note added.
  struct NotingErrors : ErrorHandler {
    explicit NotingErrors(ErrorHandler& to) : to(to) {}
    ErrorChoice decide(const RtError& e) override;
    ErrorHandler& to;
    std::function<std::string(const RtError&)> note;
    std::function<void(const RtError&, ErrorChoice)> watch;
  };
  FileSystem& fs_;
  Settings& settings_;
  // Before the areas: their indexes leave it as they close.
  IndexReadHolds indexReads_;
  ReleasingErrors releasingErrors_;
  mutable NotingErrors errors_;
  Clock& clock_;
  LockWaitNotice lockWaitNotice_;
  std::vector<std::unique_ptr<WorkArea>> areas_;
  int current_ = 1;
  bool netErr_ = false;
  NameResolver* variableNames_ = nullptr;
  int exitHook_ = 0;
  uint64_t tableWrites_ = 0;
};

}  // namespace pos
