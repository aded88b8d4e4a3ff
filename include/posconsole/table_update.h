#pragma once
/// @file
/// A table changed from a CSV file, as `dbftool dump --csv` writes one and a
/// spreadsheet saves it again (or a supplier's price list): each row finds
/// its record through an index on a key field and gives values for some of
/// its fields. Every row is checked first; a row that cannot be applied is
/// refused with its reason and the others go on (unless stopOnError). Each
/// record to change is locked under the suite's record lock, read again
/// under it, and only the fields that differ are written, every index of
/// the table kept; other programs go on working meanwhile.
///
///     auto items = pos::Table::open(ctx, "/srv/shop/MASTPOS");
///     pos::CsvUpdateOptions o;
///     o.keyField = "M_SKU";             // through MASTPOS1, the index on M_SKU
///     o.fields = {"M_HJUAL"};           // only the prices, whatever else the sheet holds
///     auto done = pos::updateFromCsv(*items, "/tmp/prices.csv", o);
///     if (!done) return fail(done.status().message());
///     // done->changed, done->unchanged, done->appended, done->refused
///
/// The file: RFC 4180 (commas, or semicolons or tabs as some spreadsheets
/// save; fields quoted where needed; CRLF or LF), the first row naming the
/// columns; RECNO and DEL are ignored. Text is UTF-8 (code page 437 in the
/// table) unless `rawText`. Values by the field's kind: C text (wider than
/// the field is refused; padding blanks do not count); N a plain decimal
/// number (`1500`, `-2.5`; blank is 0; no thousands separators); L T/F,
/// Y/N, .T./.F., TRUE/FALSE (blank is false); D YYYYMMDD or YYYY-MM-DD
/// (blank is the empty date).
#include <posconsole/error.h>
#include <posconsole/tables.h>
#include <posconsole/value.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

/// How updateFromCsv() reads the file and applies its rows.
struct CsvUpdateOptions {
  /// The field whose value finds each row's record, through an index of
  /// the table on that field (required); checked again under the lock.
  std::string keyField{};
  /// The fields written; empty: every column that names a field, the key
  /// aside (then a column that names none is an error).
  std::vector<std::string> fields{};
  /// A row whose key no record has becomes a new record (under the append
  /// lock, the key looked for again under it); otherwise it is refused.
  bool appendMissing = false;
  /// The first refused row ends the update; one found while checking the
  /// file ends it before anything is written.
  bool stopOnError = false;
  /// Nothing is locked or written; the report says what would be done.
  bool dryRun = false;
  /// The file's text as the table's bytes (`dump --csv --raw`), not UTF-8.
  bool rawText = false;
  /// How long to wait for each record's lock; none: until it is had. A
  /// record whose lock is not had in time is left as it was (lockedOut).
  std::optional<std::chrono::milliseconds> maxWait{};
  /// Called while a record's lock is waited for, about once a second, with
  /// the record and the time waited so far. What it throws ends the update
  /// (what was written stays, every record whole).
  std::function<void(uint32_t recno, std::chrono::milliseconds waited)> onWait{};
};

/// One field of one record as the update wrote it (or would, in a dry run).
struct CsvFieldChange {
  uint32_t recno = 0;   ///< the record changed or appended
  std::string field;    ///< the field's name, upper case
  Value before;         ///< as stored before
  Value after;          ///< as stored now
};

/// A row not applied, and why ("M_HJUAL: \"1.500,00\" is not a number").
struct CsvRowRefusal {
  size_t line = 0;  ///< of the file, from 1
  std::string key;  ///< the row's key as the file gives it
  std::string reason;  ///< what is wrong with it, naming the field
};

/// What an update did: the rows by outcome and every field written.
struct CsvUpdateReport {
  size_t rows = 0;                      ///< data rows of the file
  size_t changed = 0;                   ///< rows whose record was written (would be, in a dry run)
  size_t unchanged = 0;                 ///< rows whose record held their values already
  size_t appended = 0;                  ///< rows that became new records
  std::vector<CsvFieldChange> changes;  ///< every field written, appended records' too
  std::vector<CsvRowRefusal> refused;  ///< rows not applied, in file order
  std::vector<uint32_t> lockedOut;  ///< records whose lock was not had in time
  bool stopped = false;             ///< ended early by stopOnError
};

/// Applies the file to the open table (shared, not read-only; read-only is
/// enough for a dry run). Fails before anything is written when the file
/// cannot be read, its columns do not fit (no key column, a field asked for
/// that it lacks) or the table has no index on the key field (WrongArgument,
/// UnknownField). Lock waits end on a quit signal like every wait.
Result<CsvUpdateReport> updateFromCsv(Table& table, std::string_view csvPath,
                                      const CsvUpdateOptions& options = {});

}  // namespace pos
