#pragma once
/// @file
/// Table handles: a shop folder's DBF table open shared with every index
/// that belongs to it, its orders chosen by name, fields read and written by
/// name, seeks exact or by prefix, and record and append locks held as
/// objects that let go when they end. Every call reports failure as a
/// Status or a Result, whatever the runtime's error policy; nothing is
/// shown and the process goes on.
///
///     auto items = pos::Table::open(ctx, "/srv/shop/MASTPOS");
///     if (!items) return fail(items.status().message());
///     items->setOrder("MASTPOS1");
///     if (items->seekExact(pos::Value("00000001"))) {
///       auto lock = items->lockRecord(std::chrono::seconds(5));
///       if (lock) items->setField("M_HJUAL", pos::Value(1500));
///     }  // the lock ends here, the change written and every index kept
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <posconsole/error.h>
#include <posconsole/value.h>

namespace pos {

struct Context;
class Table;

/// A record lock, or the append lock, held until it ends (or release()).
/// Ending it writes the record's pending changes first.
class TableLock {
 public:
  TableLock(TableLock&& o) noexcept;
  TableLock& operator=(TableLock&& o) noexcept;
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  ~TableLock();
  void release();
  uint32_t recno() const { return recno_; }

 private:
  friend class Table;
  enum class Kind { Record, Append };
  TableLock(Context& ctx, int area, Kind kind, uint32_t recno)
      : ctx_(&ctx), area_(area), kind_(kind), recno_(recno) {}
  Context* ctx_;
  int area_;
  Kind kind_;
  uint32_t recno_;
};

struct TableOptions {
  bool exclusive = false;  ///< shared unless asked
  bool readOnly = false;   ///< no write access; a marked table is read as it stands
  /// Open the indexes that belong to the table (the shop's layout, else
  /// every index of its folder that fits it).
  bool indexes = true;
};

struct FieldDesc {
  std::string name;  ///< upper case
  char type = 'C';   ///< C N L D, or another letter
  int length = 0;
  int decimals = 0;
};

class Table {
 public:
  /// Opens `path` (".dbf" added) in a free work area under its base name
  /// as alias. Fails with MissingTable, MarkedTable, TableInUse,
  /// DamagedFile; the area is left empty then.
  static Result<Table> open(Context& ctx, std::string_view path, const TableOptions& o = {});
  Table(Table&& o) noexcept;
  Table& operator=(Table&& o) noexcept;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  /// Closes the table, its pending changes written.
  ~Table();

  int area() const { return area_; }
  /// The runtime the table was opened in.
  Context& context() const { return *ctx_; }
  std::string alias() const;
  /// The base names of the open indexes, the first the controlling one.
  std::vector<std::string> orders() const;
  /// By base name, any letter case; "" is record order. UnknownOrder when
  /// no index of that name is open.
  Status setOrder(std::string_view index);
  std::string order() const;

  std::vector<FieldDesc> fields() const;
  bool hasField(std::string_view name) const;
  /// The field decoded to its kind: text (C, with its padding blanks),
  /// number (N), logical (L), date (D, empty when blank); other kinds as
  /// their stored bytes. UnknownField when the table has none of that name.
  Result<Value> field(std::string_view name) const;
  /// Every field of the current record as field() gives it, in the order of
  /// fields(): the record is read once (or not at all when it is at hand).
  Result<std::vector<Value>> values() const;
  /// Needs the record's lock (or the table exclusive): a write without it
  /// fails and writes nothing.
  Status setField(std::string_view name, const Value& v);

  /// The first entry of the controlling index whose key begins with
  /// `prefix`; an empty prefix finds nothing.
  bool seekPrefix(const Value& prefix);
  /// The first entry whose whole key equals `key` (text padded with blanks).
  bool seekExact(const Value& key);
  Status goTop();
  Status skip(long n = 1);
  /// Moves to record `recno` (past the end: eof()). The record is read when
  /// it is first asked for, so a lock that follows reads it once, under
  /// the lock.
  Status go(uint32_t recno);
  bool eof() const;
  uint32_t recno() const;
  uint32_t recCount() const;
  bool deleted() const;

  /// The current record's lock, tried until it is had or `limit` has
  /// passed (LockTimeout); typed keys are left alone.
  Result<TableLock> lockRecord(std::chrono::milliseconds limit);
  /// The append lock, held while the returned lock lives: other programs
  /// append nothing meanwhile.
  Result<TableLock> lockAppend(std::chrono::milliseconds limit);
  /// Appends a blank record, current and locked until the returned lock
  /// ends; the append lock is waited for up to `limit` (unless held).
  Result<TableLock> append(std::chrono::milliseconds limit);
  /// Writes the pending changes and the header's date.
  Status commit();

 private:
  Table(Context& ctx, int area) : ctx_(&ctx), area_(area) {}
  Context* ctx_;
  int area_;
};

}  // namespace pos
