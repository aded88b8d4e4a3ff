// A table changed from a CSV file (posconsole/table_update.h).
//
// Three steps. The file is read and every row checked: its key found in a
// walk of the index on the key field, each value parsed by its field's kind
// and put in the form the field stores it, so that "1500", "1500.00" and
// " 1500.00" are one price. Then the written fields of every record are
// copied in a few large reads, and a row whose values the copy already
// holds is done without a lock: as if it had been applied when the copy was
// read. Each other row's record is locked, read again under the lock and
// decided on what it holds then; only fields that differ are written, when
// the lock ends, with every index of the table.
#include <posconsole/table_update.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/os/file_system.h"
#include "platform/runtime/context.h"
#include "platform/runtime/interrupt.h"
#include "platform/screen/cp437.h"
#include "platform/table/bulk_records.h"
#include "platform/table/dbf/dbf_values.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "shop/csv_rows.h"

namespace pos {

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(1000);

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

std::string_view trailingTrimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// A mistake in the file as a whole, or in one row of it.
struct FileMistake {
  std::string text;
};

[[noreturn]] void mistake(std::string text) { throw FileMistake{std::move(text)}; }

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A plain decimal number: sign, digits, a point and digits; blank is 0.
std::optional<double> plainNumber(std::string_view s) {
  s = trimmed(s);
  if (s.empty()) return 0.0;
  std::string_view digits = s;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  size_t seen = 0, points = 0;
  for (char c : digits) {
    if (c >= '0' && c <= '9')
      ++seen;
    else if (c == '.')
      ++points;
    else
      return std::nullopt;
  }
  if (seen == 0 || points > 1) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<Date> plainDate(std::string_view s) {
  s = trimmed(s);
  if (s.empty()) return Date{};
  std::string ymd;
  if (s.size() == 10 && s[4] == '-' && s[7] == '-')
    ymd = std::string(s.substr(0, 4)) + std::string(s.substr(5, 2)) + std::string(s.substr(8, 2));
  else
    ymd = std::string(s);
  if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int y = std::stoi(ymd.substr(0, 4)), m = std::stoi(ymd.substr(4, 2)),
            d = std::stoi(ymd.substr(6, 2));
  if (!validYmd(y, m, d)) return std::nullopt;
  return Date::fromYmd(y, m, d);
}

// The value of `text` for field `f`, as the field stores it.
Value storedValue(const DbfField& f, std::string_view text, const std::string& alias) {
  Value v;
  switch (f.type) {
    case 'C': {
      const std::string_view t = trailingTrimmed(text);
      if (t.size() > f.length)
        mistake(quoted(text) + " is too wide for the field (" + std::to_string(f.length) +
                " characters)");
      v = Value(std::string(t));
      break;
    }
    case 'N': {
      const auto n = plainNumber(text);
      if (!n)
        mistake(quoted(text) +
                " is not a number (digits, a point before decimals, no thousands separators)");
      if (!formatDbfNumber(*n, f.length, f.decimals))
        mistake(quoted(text) + " is too wide for the field (N " + std::to_string(f.length) + "," +
                std::to_string(f.decimals) + ")");
      v = Value(*n);
      break;
    }
    case 'L': {
      const std::string t = upperAscii(trimmed(text));
      if (t.empty() || t == "F" || t == "N" || t == ".F." || t == "FALSE")
        v = Value(false);
      else if (t == "T" || t == "Y" || t == ".T." || t == "TRUE")
        v = Value(true);
      else
        mistake(quoted(text) + " is not a logical (T or F)");
      break;
    }
    case 'D': {
      const auto d = plainDate(text);
      if (!d) mistake(quoted(text) + " is not a date (YYYYMMDD or YYYY-MM-DD)");
      v = Value(*d);
      break;
    }
    default:
      mistake(std::string("a field of kind ") + f.type + " is never written");
  }
  return decodeDbfValue(f, encodeDbfValue(f, v, alias));
}

std::string readWhole(FileSystem& fs, const std::string& path) {
  std::string why;
  auto file = fs.open(path, OpenAccess::Read, &why);
  if (!file) throw Error("cannot read it: " + why, "update", path);
  std::string text;
  char buf[1 << 16];
  for (uint64_t at = 0;;) {
    const size_t n = file->readAt(at, buf, sizeof buf);
    if (n == 0) break;
    text.append(buf, n);
    at += n;
  }
  return text;
}

// A row of the file as checked: its key, its record (0: none has the
// key) and the stored form of each written field (in Plan::fields order).
struct Row {
  size_t line = 0;
  std::string keyText;  // as the file gives it
  std::string key;      // the index's key bytes
  Value keyValue;       // the key field's value, as stored
  uint32_t recno = 0;
  std::vector<Value> values;
};

struct Plan {
  const DbfField* key = nullptr;
  std::vector<const DbfField*> fields;  // written, in the table's field order
  std::string order;                    // the index on the key field
  size_t keySize = 0;
  int decimals = 0;
};

std::string field(const std::string& name, const std::string& what) { return name + ": " + what; }

// The open index whose key is the key field alone.
AreaIndex* keyIndex(WorkArea& area, const DbfField& key) {
  for (size_t i = 0; i < area.indexCount(); ++i) {
    const std::string expr = upperAscii(trimmed(area.index(i).ntx().expression()));
    if (expr == key.name || expr == upperAscii(area.alias()) + "->" + key.name)
      return &area.index(i);
  }
  return nullptr;
}

}  // namespace

Result<CsvUpdateReport> updateFromCsv(Table& table, std::string_view csvPath,
                                      const CsvUpdateOptions& o) {
  Context& ctx = table.context();
  Workspace& ws = *ctx.tables;
  WorkArea& area = *ws.area(table.area());
  const std::string path(csvPath);
  const std::string alias = table.alias();
  CsvUpdateReport report;
  const std::string order = table.order();  // put back at the end
  try {
    DbfTable& dbf = *area.table();
    const DbfHeader& h = dbf.header();
    Plan plan;
    if (o.keyField.empty())
      return Status::failure(ErrorKind::WrongArgument, "no key field given", alias);
    const int k = h.fieldIndex(trimmed(o.keyField));
    if (k < 0)
      return Status::failure(ErrorKind::UnknownField, "no field " + upperAscii(o.keyField), alias);
    plan.key = &h.fields[size_t(k)];
    AreaIndex* index = keyIndex(area, *plan.key);
    if (!index)
      return Status::failure(
          ErrorKind::WrongArgument,
          "no index of " + alias + " is on " + plan.key->name + " (dbftool index builds one)",
          alias);
    plan.order = baseName(index->path());
    plan.keySize = index->keySize();
    plan.decimals = index->decimals();

    const CsvRows csv = parseCsv(readWhole(ws.fs(), path));
    if (csv.rows.empty()) mistake("the file is empty: it needs a first row naming the columns");
    if (csv.unclosedQuoteLine)
      mistake("line " + std::to_string(csv.unclosedQuoteLine) + ": a quote is never closed");
    const std::vector<std::string>& header = csv.rows.front().fields;
    int keyCol = -1;
    std::vector<int> cols;
    auto named = [&](size_t c) { return upperAscii(trimmed(header[c])); };
    for (size_t c = 0; c < header.size(); ++c)
      if (named(c) == plan.key->name) keyCol = int(c);
    if (keyCol < 0) mistake("there is no column " + plan.key->name + " to find the records by");
    if (o.fields.empty()) {
      for (size_t c = 0; c < header.size(); ++c) {
        const std::string name = named(c);
        if (name == "RECNO" || name == "DEL" || name.empty() || name == plan.key->name) continue;
        const int i = h.fieldIndex(name);
        if (i < 0) mistake("the column " + quoted(header[c]) + " names no field of " + alias);
        plan.fields.push_back(&h.fields[size_t(i)]);
      }
    } else {
      for (const std::string& f : o.fields) {
        const int i = h.fieldIndex(trimmed(f));
        if (i < 0)
          return Status::failure(ErrorKind::UnknownField, "no field " + upperAscii(f), alias);
        if (&h.fields[size_t(i)] == plan.key)
          return Status::failure(
              ErrorKind::WrongArgument,
              "the key field " + plan.key->name + " finds the records; it is not written", alias);
        if (std::find(plan.fields.begin(), plan.fields.end(), &h.fields[size_t(i)]) ==
            plan.fields.end())
          plan.fields.push_back(&h.fields[size_t(i)]);
      }
    }
    std::sort(plan.fields.begin(), plan.fields.end(),
              [](const DbfField* a, const DbfField* b) { return a->offset < b->offset; });
    for (const DbfField* f : plan.fields) {
      int col = -1;
      for (size_t c = 0; c < header.size(); ++c)
        if (named(c) == f->name) {
          if (col >= 0) mistake("the column " + f->name + " is there twice");
          col = int(c);
        }
      if (col < 0) mistake("there is no column " + f->name);
      cols.push_back(col);
    }

    // Every key of the index, read in one walk: which records have it.
    std::unordered_map<std::string, std::vector<uint32_t>> byKey;
    for (NtxEntry& e : index->ntx().all()) byKey[std::move(e.key)].push_back(e.recno);

    auto refuse = [&](const Row& row, std::string reason) {
      report.refused.push_back({row.line, row.keyText, std::move(reason)});
    };
    std::vector<Row> rows;
    std::unordered_map<std::string, size_t> lineOfKey;
    for (size_t n = 1; n < csv.rows.size(); ++n) {
      const CsvRow& r = csv.rows[n];
      Row row;
      row.line = r.line;
      try {
        auto cell = [&](int c) -> std::string {
          if (size_t(c) >= r.fields.size())
            mistake("it has " + std::to_string(r.fields.size()) + " columns, the first row " +
                    std::to_string(header.size()));
          if (o.rawText) return r.fields[size_t(c)];
          std::string error;
          auto bytes = cp437::fromUtf8(r.fields[size_t(c)], &error);
          if (!bytes) mistake(field(named(size_t(c)), error));
          return *bytes;
        };
        row.keyText = size_t(keyCol) < r.fields.size() ? r.fields[size_t(keyCol)] : std::string();
        try {
          row.keyValue = storedValue(*plan.key, cell(keyCol), alias);
        } catch (const FileMistake& m) {
          mistake(field(plan.key->name, m.text));
        }
        row.key = indexKeyBytes(row.keyValue, plan.keySize, plan.decimals);
        for (size_t i = 0; i < plan.fields.size(); ++i) {
          try {
            row.values.push_back(storedValue(*plan.fields[i], cell(cols[i]), alias));
          } catch (const FileMistake& m) {
            mistake(field(plan.fields[i]->name, m.text));
          } catch (const Error& e) {
            mistake(field(plan.fields[i]->name, e.description));
          }
        }
        auto [seen, fresh] = lineOfKey.emplace(row.key, row.line);
        if (!fresh) mistake("the key is on line " + std::to_string(seen->second) + " already");
        auto it = byKey.find(row.key);
        if (it != byKey.end() && it->second.size() > 1)
          mistake("key not unique: records " + std::to_string(it->second[0]) + " and " +
                  std::to_string(it->second[1]) + " have it");
        if (it != byKey.end())
          row.recno = it->second[0];
        else if (!o.appendMissing)
          mistake("key not found");
      } catch (const FileMistake& m) {
        refuse(row, m.text);
        continue;
      }
      rows.push_back(std::move(row));
    }
    report.rows = csv.rows.size() - 1;
    if (o.stopOnError && !report.refused.empty()) {
      report.stopped = true;
      return report;
    }

    // The copy of the written fields: rows it shows done need no lock.
    std::vector<std::string_view> copied;
    for (const DbfField* f : plan.fields) copied.push_back(f->name);
    BulkRecords copy;
    copy.read(dbf, copied);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return (a.recno == 0 ? UINT32_MAX : a.recno) < (b.recno == 0 ? UINT32_MAX : b.recno);
    });
    const auto limit = o.maxWait.value_or(std::chrono::milliseconds::max());
    // The lock of `what`, tried a second at a time until had or the limit has passed.
    auto lockWithin = [&](uint32_t recno, auto&& take) -> std::optional<TableLock> {
      for (std::chrono::milliseconds waited{0};;) {
        const auto step = std::min(kWaitStep, limit - waited);
        auto l = take(step);
        if (l) return std::move(*l);
        if (l.status().kind() != ErrorKind::LockTimeout)
          throw Error(l.status().reason(), "lock", l.status().file());
        waited += step;
        if (waited >= limit) return std::nullopt;
        if (o.onWait) o.onWait(recno, waited);
      }
    };

    for (const Row& row : rows) {
      workTick();
      if (o.stopOnError && !report.refused.empty()) {
        report.stopped = true;
        break;
      }
      if (row.recno == 0) {
        // A new record, unless another program added the key meanwhile.
        if (o.dryRun) {
          ++report.appended;
          for (size_t i = 0; i < plan.fields.size(); ++i)
            report.changes.push_back({0, plan.fields[i]->name, Value(), row.values[i]});
          continue;
        }
        auto appendLock =
            lockWithin(0, [&](std::chrono::milliseconds step) { return table.lockAppend(step); });
        if (!appendLock) {
          report.lockedOut.push_back(0);
          continue;
        }
        if (Status s = table.setOrder(plan.order); !s) return s;
        if (table.seekExact(row.keyValue)) {
          refuse(row, "key not found in the first look, but another program added it meanwhile");
          continue;
        }
        auto added = table.append(limit);
        if (!added) return added.status();
        const uint32_t recno = added->recno();
        if (Status s = table.setField(plan.key->name, row.keyValue); !s) return s;
        for (size_t i = 0; i < plan.fields.size(); ++i) {
          if (Status s = table.setField(plan.fields[i]->name, row.values[i]); !s) return s;
          report.changes.push_back({recno, plan.fields[i]->name, Value(), row.values[i]});
        }
        ++report.appended;
        continue;  // the record, then the append lock, let go here
      }
      std::vector<size_t> todo;
      for (size_t i = 0; i < plan.fields.size(); ++i)
        if (!copy.holds(row.recno) || copy.field(row.recno, i) != row.values[i]) todo.push_back(i);
      if (todo.empty()) {
        ++report.unchanged;
        continue;
      }
      if (o.dryRun) {
        for (size_t i : todo)
          report.changes.push_back(
              {row.recno, plan.fields[i]->name, copy.field(row.recno, i), row.values[i]});
        ++report.changed;
        continue;
      }
      if (Status s = table.go(row.recno); !s) return s;
      auto lock = lockWithin(
          row.recno, [&](std::chrono::milliseconds step) { return table.lockRecord(step); });
      if (!lock) {
        report.lockedOut.push_back(row.recno);
        continue;
      }
      // Decided on the record as it is now, under its lock.
      auto key = table.field(plan.key->name);
      if (!key) return key.status();
      if (indexKeyBytes(*key, plan.keySize, plan.decimals) != row.key) {
        refuse(row,
               "its record's key changed meanwhile (record " + std::to_string(row.recno) + ")");
        continue;
      }
      bool changed = false;
      for (size_t i : todo) {
        auto now = table.field(plan.fields[i]->name);
        if (!now) return now.status();
        if (*now == row.values[i]) continue;
        if (Status s = table.setField(plan.fields[i]->name, row.values[i]); !s) return s;
        report.changes.push_back({row.recno, plan.fields[i]->name, *now, row.values[i]});
        changed = true;
      }
      ++(changed ? report.changed : report.unchanged);
      // The lock ends here: the record written, its indexes kept.
    }
    if (!o.dryRun)
      if (Status s = table.commit(); !s) return s;
    if (Status s = table.setOrder(order); !s) return s;
  } catch (const FileMistake& m) {
    return Status::failure(ErrorKind::WrongArgument, m.text, path);
  } catch (const Error& e) {
    return Status::of(e);
  }
  return report;
}

}  // namespace pos
