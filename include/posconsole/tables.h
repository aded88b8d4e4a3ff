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
  /// Takes over `o`'s lock; `o` holds none afterwards.
  TableLock(TableLock&& o) noexcept;
  /// Lets go of the lock held, then takes over `o`'s.
  TableLock& operator=(TableLock&& o) noexcept;
  /// A lock has one owner.
  TableLock(const TableLock&) = delete;
  /// A lock has one owner.
  TableLock& operator=(const TableLock&) = delete;
  /// Lets go of the lock, as release().
  ~TableLock();
  /// Lets go of the lock now; later calls do nothing. A failure here is not
  /// reported: the table's next call meets it.
  void release();
  /// The locked record's number; 0 for the append lock.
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

/// How Table::open opens a table.
struct TableOptions {
  bool exclusive = false;  ///< shared unless asked
  bool readOnly = false;   ///< no write access; a marked table is read as it stands
  /// Open the indexes that belong to the table (the shop's layout, else
  /// every index of its folder that fits it).
  bool indexes = true;
};

/// A field of a table as its header describes it.
struct FieldDesc {
  std::string name;  ///< upper case
  char type = 'C';   ///< C N L D, or another letter
  int length = 0;    ///< width in the record, in bytes
  int decimals = 0;  ///< digits after the point of a number
};

/// An open table in a work area of its own; closed when the handle ends.
/// Moving hands the table over; a moved-from handle closes nothing.
class Table {
 public:
  /// Opens `path` (".dbf" added) in a free work area under its base name
  /// as alias. Fails with MissingTable, MarkedTable, TableInUse,
  /// DamagedFile; the area is left empty then.
  /// Fails with Other when no work area is free.
  static Result<Table> open(Context& ctx, std::string_view path, const TableOptions& o = {});
  /// Takes over `o`'s table; `o` closes nothing afterwards.
  Table(Table&& o) noexcept;
  /// Closes the table held, then takes over `o`'s.
  Table& operator=(Table&& o) noexcept;
  /// A table has one handle.
  Table(const Table&) = delete;
  /// A table has one handle.
  Table& operator=(const Table&) = delete;
  /// Closes the table, its pending changes written.
  ~Table();

  /// The work area's number, from 1.
  int area() const { return area_; }
  /// The runtime the table was opened in.
  Context& context() const { return *ctx_; }
  /// The alias the table is open under: its base name.
  std::string alias() const;
  /// The base names of the open indexes, the first the controlling one.
  std::vector<std::string> orders() const;
  /// Makes an open index control the order and the seeks.
  /// By base name, any letter case; "" is record order. UnknownOrder when
  /// no index of that name is open.
  Status setOrder(std::string_view index);
  /// The controlling index's base name; "" in record order.
  std::string order() const;

  /// The fields in record order.
  std::vector<FieldDesc> fields() const;
  /// Whether the table has a field of that name, any letter case.
  bool hasField(std::string_view name) const;
  /// The current record's value of a field, named in any letter case,
  /// decoded to its kind: text (C, with its padding blanks), number (N),
  /// logical (L), date (D, empty when blank); other kinds as their stored
  /// bytes. UnknownField when the table has none of that name.
  Result<Value> field(std::string_view name) const;
  /// Every field of the current record as field() gives it, in the order of
  /// fields(): the record is read once (or not at all when it is at hand).
  Result<std::vector<Value>> values() const;
  /// Changes a field of the current record, written when its lock ends or
  /// on commit(). Needs the record's lock (or the table exclusive): a write
  /// without it fails and writes nothing.
  Status setField(std::string_view name, const Value& v);

  /// The first entry of the controlling index whose key begins with
  /// `prefix`; an empty prefix finds nothing, and so does any prefix in
  /// record order (no index controlling).
  bool seekPrefix(const Value& prefix);
  /// The first entry whose whole key equals `key` (text padded with blanks).
  bool seekExact(const Value& key);
  /// To the first record in the controlling order.
  Status goTop();
  /// `n` records on in the controlling order (back when negative).
  Status skip(long n = 1);
  /// Moves to record `recno` (past the end: eof()). The record is read when
  /// it is first asked for, so a lock that follows reads it once, under
  /// the lock.
  Status go(uint32_t recno);
  /// Whether the table is past its last record, where a seek that finds
  /// nothing leaves it.
  bool eof() const;
  /// The current record's number, from 1.
  uint32_t recno() const;
  /// How many records the table has, deleted ones too; 0 when it cannot
  /// be read.
  uint32_t recCount() const;
  /// Whether the current record is marked deleted.
  bool deleted() const;

  /// The current record's lock, tried until it is had or `limit` has
  /// passed (LockTimeout); typed keys are left alone. Other at end of file.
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
