// The Python module `posconsole`: the shop's tables from Python through the
// library's table handles (posconsole/tables.h), so a script reads and
// changes records under the suite's record locks, every index of the table
// kept, beside the programs that work on the same folder.
//
//     import posconsole
//     shop = posconsole.open_shop("/srv/shop")
//     items = shop.table("MASTPOS")             # shared, every index that belongs to it
//     rec = items.seek("0006", order="MASTPOS1")
//     with items.lock(rec.recno, timeout=10):   # the suite's record lock
//         items.update(rec.recno, M_SELL=12500)  # every index kept right
//
// Values by the field's kind: C str (code page 437 in the table, without
// its padding blanks; bytes with raw=True), N int (no decimals) or float
// (decimal.Decimal with exact=True), L bool, D datetime.date or None for
// the empty date; other kinds bytes, never written. One headless runtime
// serves every table of the process; errors are exceptions
// (posconsole.Error naming the file, LockTimeout, TableInUse).
#include <posconsole/posconsole.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"
#include "suite/text_encoding.h"

namespace py = pybind11;

namespace {

// The process's runtime. Never destroyed: table handles hold its context,
// and Python may end them in any order at exit; the tables still open are
// closed by an atexit hook instead.
pos::AppRuntime& runtime() {
  // The unique_ptr from makeAppRuntime is released into a raw pointer held by a function-local
  // static, so the runtime is built on the first call (the first table opened) and its destructor
  // never runs.
  static pos::AppRuntime* rt = pos::makeAppRuntime(pos::AppOptions{}).release();
  return *rt;
}

// The exception types: held for the life of the process (a py::object
// would be let go after the interpreter has ended).
py::handle gError, gLockTimeout, gTableInUse;

// Maps a failed status to a Python exception: UnknownField becomes KeyError, so a bad field name
// looks like a missing mapping key; LockTimeout and TableInUse get their own subclasses; every
// other kind becomes posconsole.Error. PyErr_SetString sets the pending Python error, and
// error_already_set carries it through pybind11 to the caller unchanged.
[[noreturn]] void raise(const pos::Status& s) {
  if (s.kind() == pos::ErrorKind::UnknownField) throw py::key_error(s.message());
  py::handle type = s.kind() == pos::ErrorKind::LockTimeout  ? gLockTimeout
                    : s.kind() == pos::ErrorKind::TableInUse ? gTableInUse
                                                             : gError;
  PyErr_SetString(type.ptr(), s.message().c_str());
  throw py::error_already_set();
}

// Returns quietly on success and raises through raise() otherwise.
void check(const pos::Status& s) {
  if (!s) raise(s);
}

// Returns a reference into the Result, so a caller can move the value out, as the PyTable
// constructor does with the opened table and append does with its lock.
template <class T>
T& check(pos::Result<T>& r) {
  if (!r) raise(r.status());
  return *r;
}

// --- values

std::string_view withoutPadding(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  // Only trailing blanks and NUL bytes are cut: "  AB \0" comes back as "  AB", and an all-blank
  // value comes back as an empty view. Leading blanks stay.
  return s;
}

// The Python types a table hands out. open_shop sets them for its Shop, Shop.table may override
// either one per table, and PyTable keeps them for every value it converts.
struct Kinds {
  bool raw = false;    // text as bytes
  bool exact = false;  // numbers as decimal.Decimal
};

// Picks the Python value by the field's type letter. With exact set, an N field with 2 decimals
// holding 125.5 is printed as "125.50" and becomes Decimal("125.50"). Without exact, a 0-decimal
// field holding 12500.0 becomes int 12500.
py::object toPython(const pos::FieldDesc& f, const pos::Value& v, Kinds k = {}) {
  switch (f.type) {
    case 'C':
      if (k.raw) return py::bytes(std::string(withoutPadding(v.str())));
      return py::str(pos::cp437ToUtf8(withoutPadding(v.str())));
    case 'N': {
      const double n = v.num();
      if (k.exact) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", f.decimals, n);
        return py::module_::import("decimal").attr("Decimal")(text);
      }
      // The 9e15 bound sits below 2^53, so every whole double in range converts to int64 exactly.
      // A fraction in a 0-decimal field, or any field with decimals, stays a float.
      if (f.decimals == 0 && std::fabs(n) < 9e15 && n == std::floor(n)) return py::int_(int64_t(n));
      return py::float_(n);
    }
    case 'L':
      return py::bool_(v.logical());
    case 'D': {
      // The empty date becomes None, which fromPython maps back to an empty Date.
      if (v.date().empty()) return py::none();
      int y, m, d;
      v.date().toYmd(y, m, d);
      return py::module_::import("datetime").attr("date")(y, m, d);
    }
    default:
      // Unknown kinds come back as bytes with their padding kept, unlike C fields.
      return py::bytes(v.str());
  }
}

// Converts to the field's kind or throws TypeError naming the field, its type letter and the type
// given, e.g. "field M_SELL (N) takes a number, not str".
pos::Value fromPython(const pos::FieldDesc& f, const py::handle& o) {
  auto wrong = [&](const char* wanted) {
    throw py::type_error("field " + f.name + " (" + f.type + ") takes " + wanted + ", not " +
                         std::string(py::str(py::type::of(o).attr("__name__"))));
  };
  switch (f.type) {
    case 'C': {
      // Bytes are stored as given, with no code page conversion.
      if (py::isinstance<py::bytes>(o))
        return pos::Value(std::string(py::bytes(o.cast<py::bytes>())));
      if (!py::isinstance<py::str>(o)) wrong("str");
      std::string error;
      // Text that has no code page 437 form fails here, and its error text becomes a ValueError
      // naming the field.
      auto bytes = pos::cp437::fromUtf8(o.cast<std::string>(), &error);
      if (!bytes) throw py::value_error("field " + f.name + ": " + error);
      return pos::Value(*bytes);
    }
    case 'N': {
      const bool decimal = py::isinstance(o, py::module_::import("decimal").attr("Decimal"));
      // bool is tested first because Python's bool is a subclass of int; without this test, True
      // would be written as 1.
      if (py::isinstance<py::bool_>(o) ||
          !(py::isinstance<py::int_>(o) || py::isinstance<py::float_>(o) || decimal))
        wrong("a number");
      // A Decimal is passed through its __float__, so it is stored as the nearest double:
      // Decimal("0.1") is written as the double nearest 0.1.
      return pos::Value(decimal ? o.attr("__float__")().cast<double>() : o.cast<double>());
    }
    case 'L':
      if (!py::isinstance<py::bool_>(o)) wrong("bool");
      return pos::Value(o.cast<bool>());
    case 'D': {
      // None is written as the empty date.
      if (o.is_none()) return pos::Value(pos::Date{});
      py::object dateType = py::module_::import("datetime").attr("date");
      if (!py::isinstance(o, dateType)) wrong("datetime.date or None");
      // datetime.datetime is a subclass of datetime.date, so it passes the test above, and only
      // its year, month and day are used.
      return pos::Value(pos::Date::fromYmd(o.attr("year").cast<int>(), o.attr("month").cast<int>(),
                                           o.attr("day").cast<int>()));
    }
    default:
      // Every kind other than C, N, L and D is refused, so those fields are never written.
      throw py::type_error("field " + f.name + " (" + f.type + ") is never written");
  }
}

// None means no limit. Otherwise seconds become whole milliseconds rounded up: 0.0015 becomes 2
// ms. NaN fails the `s >= 0` test, so it is refused along with negatives.
std::optional<std::chrono::milliseconds> waitOf(const py::object& timeout) {
  if (timeout.is_none()) return std::nullopt;
  const double s = timeout.cast<double>();
  if (!(s >= 0)) throw py::value_error("timeout is seconds, 0 or more, or None for no limit");
  return std::chrono::milliseconds(int64_t(std::ceil(s * 1000)));
}

// --- a record as read: a mapping of field names to values

struct Record {
  // The record number the snapshot was taken at.
  uint32_t recno = 0;
  bool deleted = false;
  // One name vector per table, shared by every snapshot of it, in field order.
  std::shared_ptr<const std::vector<std::string>> names;
  // Converted once when the snapshot is taken and parallel to names; later changes in the file do
  // not reach them.
  std::vector<py::object> values;

  // Upper-cases the key and compares exactly, so "m_sell" finds "M_SELL". A miss raises KeyError,
  // which get() and __contains__ catch.
  size_t indexOf(const std::string& name) const {
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < names->size(); ++i)
      if ((*names)[i] == upper) return i;
    throw py::key_error(name);
  }
  // A fresh dict in field order each call.
  py::dict asDict() const {
    py::dict d;
    for (size_t i = 0; i < names->size(); ++i) d[py::str((*names)[i])] = values[i];
    return d;
  }
};

class PyTable;
// Every live, open PyTable. The constructor inserts it only after the open succeeded, close()
// erases it, and the atexit hook closes whatever is left.
std::set<PyTable*>& openTables() {
  static std::set<PyTable*> s;
  return s;
}

class LockedRecord;

// Wraps one pos::Table. An empty table_ means closed, and every use goes through t(), which raises
// ValueError from then on.
class PyTable {
 public:
  PyTable(const std::string& path, bool exclusive, bool readOnly, bool indexes, Kinds kinds)
      : path_(path), kinds_(kinds) {
    // A failed open raises through check before the table is registered, so a failed open leaves
    // nothing in openTables.
    auto t = pos::Table::open(
        runtime().ctx, path,
        pos::TableOptions{.exclusive = exclusive, .readOnly = readOnly, .indexes = indexes});
    table_.emplace(std::move(check(t)));
    fields_ = table_->fields();
    // The name list is built once and shared by every Record this table makes.
    auto names = std::make_shared<std::vector<std::string>>();
    for (const auto& f : fields_) names->push_back(f.name);
    names_ = names;
    openTables().insert(this);
  }
  // A Table that Python drops without close() still releases its lock and closes the table here.
  ~PyTable() { close(); }

  void close();
  bool closed() const { return !table_; }
  pos::Table& t() {
    if (!table_) throw py::value_error("the table " + path_ + " is closed");
    return *table_;
  }
  const std::string& path() const { return path_; }
  const std::vector<pos::FieldDesc>& fields() const { return fields_; }
  // Case-insensitive like Record::indexOf. The returned reference points into fields_, which stays
  // put while the PyTable lives; update and append keep pointers to it.
  const pos::FieldDesc& field(const std::string& name) const {
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& f : fields_)
      if (f.name == upper) return f;
    throw py::key_error(name);
  }

  // The current record as a snapshot.
  Record snapshot() {
    // Reads the record under the table's current pointer, so callers place it first through goTo,
    // seek or LockedRecord::here.
    auto values = t().values();
    Record r;
    r.recno = t().recno();
    r.deleted = t().deleted();
    r.names = names_;
    for (size_t i = 0; i < fields_.size(); ++i)
      r.values.push_back(toPython(fields_[i], check(values)[i], kinds_));
    return r;
  }
  // Goes to `recno`; IndexError when the table has no such record.
  void goTo(uint32_t recno) {
    // Records count from 1, so 0 is refused even if go accepts it. For a table with 50 records,
    // get(51) raises "record 51 is not in ALIAS (it has 50)".
    check(t().go(recno));
    if (t().eof() || recno == 0)
      throw py::index_error("record " + std::to_string(recno) + " is not in " + t().alias() +
                            " (it has " + std::to_string(t().recCount()) + ")");
  }
  Record get(uint32_t recno) {
    goTo(recno);
    return snapshot();
  }
  Kinds kinds() const { return kinds_; }
  // The first record of the order whose key begins with `key` (or, exact,
  // equals it), or None.
  std::optional<Record> seek(const py::object& key, const std::string& order, bool exact) {
    // A named order becomes the controlling index and stays so for later calls. An empty name
    // keeps whatever order is current.
    if (!order.empty()) check(t().setOrder(order));
    pos::Value k;
    if (py::isinstance<py::bytes>(key)) {
      k = pos::Value(std::string(key.cast<py::bytes>()));
    } else if (py::isinstance<py::str>(key)) {
      std::string error;
      auto bytes = pos::cp437::fromUtf8(key.cast<std::string>(), &error);
      if (!bytes) throw py::value_error(error);
      k = pos::Value(*bytes);
    } else if (py::isinstance<py::float_>(key) || py::isinstance<py::int_>(key)) {
      // Both ints and floats are sought as doubles. A bool passes the int test too, so True seeks
      // 1.0.
      k = pos::Value(key.cast<double>());
    } else {
      throw py::type_error("a key is a str or a number");
    }
    // Checked after the order is set, so only a table with no controlling index and no order=
    // given lands here.
    if (t().order().empty())
      throw py::value_error("seek needs an order: give order= the name of an index");
    const bool found = exact ? t().seekExact(k) : t().seekPrefix(k);
    if (!found) return std::nullopt;
    return snapshot();
  }

  // lock() sets `active` through the LockedRecord constructor; release() and close() clear it.
  std::unique_ptr<LockedRecord> lock(uint32_t recno, const py::object& timeout);
  py::dict update(uint32_t recno, const py::object& timeout, const py::kwargs& values);
  uint32_t append(const py::object& timeout, const py::kwargs& values);

  // The lock a `with table.lock(...)` holds: one at a time, as the suite
  // holds one record lock an area.
  LockedRecord* active = nullptr;

 private:
  std::string path_;
  Kinds kinds_;
  // Empty once closed; t() checks it.
  std::optional<pos::Table> table_;
  std::vector<pos::FieldDesc> fields_;
  std::shared_ptr<const std::vector<std::string>> names_;
};

// A record held under its lock: read and written live; the changes go out
// and the lock ends at the end of the `with` block (or release()).
class LockedRecord {
 public:
  // Registers itself as the table's one active lock as soon as it is built.
  LockedRecord(PyTable& table, uint32_t recno, pos::TableLock lock)
      : table_(&table), recno_(recno), lock_(std::move(lock)) {
    table_->active = this;
  }
  // A LockedRecord dropped outside a with block still writes its changes and lets the lock go.
  ~LockedRecord() { release(); }
  uint32_t recno() const { return recno_; }
  bool held() const { return lock_.has_value(); }
  // Calling release() a second time does nothing.
  void release() {
    if (!lock_) return;
    lock_.reset();  // writes the pending changes, then lets the lock go
    // Clears `active` only if it still points here.
    if (table_->active == this) table_->active = nullptr;
  }
  // The table's record pointer back on this record (a walk may have moved it).
  pos::Table& here() {
    // After release() every read or write raises ValueError instead of touching an unlocked
    // record.
    if (!lock_) throw py::value_error("record " + std::to_string(recno_) + " is no longer locked");
    pos::Table& t = table_->t();
    // Moves the pointer only when something else moved it, for example a seek or an iterator step
    // in between.
    if (t.recno() != recno_ || t.eof()) check(t.go(recno_));
    return t;
  }
  // Reads the value live from the table, so it shows writes made through set().
  py::object get(const std::string& name) {
    const pos::FieldDesc& f = table_->field(name);
    auto v = here().field(f.name);
    return toPython(f, check(v), table_->kinds());
  }
  void set(const std::string& name, const py::object& value) {
    const pos::FieldDesc& f = table_->field(name);
    pos::Table& t = here();
    // The value goes into the locked record; it is written out when release() drops the lock.
    check(t.setField(f.name, fromPython(f, value)));
  }
  // here() puts the pointer back on this record before snapshot() reads it.
  Record record() {
    here();
    return table_->snapshot();
  }

 private:
  // A raw pointer: the keep_alive on Table.lock keeps the Python Table alive as long as this
  // object.
  PyTable* table_;
  uint32_t recno_;
  std::optional<pos::TableLock> lock_;
};

// The active lock is released first, while the table is still open, so its pending changes are
// written. A second close finds nothing left to do.
void PyTable::close() {
  if (active) active->release();
  if (table_) {
    table_.reset();
    openTables().erase(this);
  }
}

// The record's lock, tried until had or the timeout has passed; Ctrl+C (a
// Python signal) ends the wait.
pos::TableLock lockFor(pos::Table& t, const py::object& timeout) {
  // None becomes the largest millisecond count, which means no limit. Since waited grows by at
  // most 100 ms a round, `limit - waited` cannot overflow.
  const auto limit = waitOf(timeout).value_or(std::chrono::milliseconds::max());
  constexpr auto step = std::chrono::milliseconds(100);
  for (std::chrono::milliseconds waited{0};;) {
    // The wait goes in slices of at most 100 ms. With timeout=0.25 the slices are 100, 100 and 50
    // ms, then waited equals the 250 ms limit and LockTimeout is raised. With timeout=0 there is
    // one try with a zero slice.
    const auto slice = std::min(step, limit - waited);
    auto l = t.lockRecord(slice);
    if (l) return std::move(*l);
    waited += slice;
    // An error other than a timeout is raised at once, without retrying.
    if (l.status().kind() != pos::ErrorKind::LockTimeout || waited >= limit) raise(l.status());
    // Between slices the Python signal handlers run, so a KeyboardInterrupt ends the wait.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
}

// lockRecord is given no record number, so goTo must first put the pointer on recno; goTo also
// rejects a number the table does not have.
std::unique_ptr<LockedRecord> PyTable::lock(uint32_t recno, const py::object& timeout) {
  if (active)
    throw py::value_error("record " + std::to_string(active->recno()) +
                          " is still locked: one record lock a table at a time");
  goTo(recno);
  return std::make_unique<LockedRecord>(*this, recno, lockFor(t(), timeout));
}

// Under the record's lock: the one a `with table.lock(recno)` holds, or one
// taken for the call.
py::dict PyTable::update(uint32_t recno, const py::object& timeout, const py::kwargs& values) {
  // Every value converted before anything is written: a wrong one changes nothing.
  std::vector<std::pair<const pos::FieldDesc*, pos::Value>> todo;
  // An unknown name raises KeyError and a wrong value raises TypeError or ValueError before any
  // lock is taken.
  for (auto [k, v] : values) {
    const pos::FieldDesc& f = field(k.cast<std::string>());
    todo.emplace_back(&f, fromPython(f, v));
  }
  std::unique_ptr<LockedRecord> own;
  // The held lock is reused only for the same record. If a lock on another record is held, lock()
  // raises ValueError here.
  if (!active || active->recno() != recno) own = lock(recno, timeout);
  // The pointer may have moved since the lock was taken, so it is put back on recno before the
  // writes.
  if (t().recno() != recno || t().eof()) check(t().go(recno));
  py::dict changed;
  for (const auto& [f, v] : todo) {
    auto before = t().field(f->name);
    check(t().setField(f->name, v));
    auto after = t().field(f->name);
    // `after` is read back from the table, so the pair shows what the table holds after the write.
    // A field set to the value it already had, such as M_SELL 12500 set to 12500, leaves no entry.
    if (!(check(before) == check(after)))
      changed[py::str(f->name)] =
          py::make_tuple(toPython(*f, *before, kinds_), toPython(*f, *after, kinds_));
  }
  // Releasing writes the changes. If a setField raises, `own` is destroyed anyway, and the fields
  // set before the failure are written with it.
  if (own) own->release();
  return changed;
}

// Refused while a record lock is held. The values are converted before the append, as in update.
uint32_t PyTable::append(const py::object& timeout, const py::kwargs& values) {
  if (active)
    throw py::value_error("record " + std::to_string(active->recno()) +
                          " is still locked: one record lock a table at a time");
  std::vector<std::pair<const pos::FieldDesc*, pos::Value>> todo;
  for (auto [k, v] : values) {
    const pos::FieldDesc& f = field(k.cast<std::string>());
    todo.emplace_back(&f, fromPython(f, v));
  }
  // With no timeout given, the append waits up to a year.
  auto r = t().append(waitOf(timeout).value_or(std::chrono::hours(24 * 365)));
  // The append hands back a lock on the new record, and the fields are set under it.
  pos::TableLock lock = std::move(check(r));
  for (const auto& [f, v] : todo) check(t().setField(f->name, v));
  // The number is read before release().
  const uint32_t recno = lock.recno();
  lock.release();
  return recno;
}

// Every record in record order, whatever the controlling index; other
// calls on the table in between (a lock, a seek) do not lose its place.
class RecordIterator {
 public:
  // Keeps its own record number and goes to the next one on each step, so it does not depend on
  // where the table pointer is or on the controlling index.
  explicit RecordIterator(PyTable& t) : table_(&t) {}
  Record next() {
    pos::Table& t = table_->t();
    // Once the end is reached, every later call stops at once. A closed table raises ValueError
    // from t() before this test.
    if (done_) throw py::stop_iteration();
    // Deleted records are returned too, with deleted set in the snapshot.
    check(t.go(++recno_));
    if (t.eof()) {
      done_ = true;
      throw py::stop_iteration();
    }
    return table_->snapshot();
  }

 private:
  // The keep_alive on Table.__iter__ keeps the Python Table alive as long as this iterator.
  PyTable* table_;
  uint32_t recno_ = 0;
  bool done_ = false;
};

// A shop folder: its tables opened by name.
struct Shop {
  std::string path;
  // The defaults that Shop.table hands on to each table.
  Kinds kinds;
  std::unique_ptr<PyTable> table(const std::string& name, bool exclusive, bool readOnly,
                                 const py::object& raw, const py::object& exact) const {
    Kinds k = kinds;
    // None keeps the shop's choice; True or False overrides it for this one table.
    if (!raw.is_none()) k.raw = raw.cast<bool>();
    if (!exact.is_none()) k.exact = exact.cast<bool>();
    // The table is always opened with its indexes.
    return std::make_unique<PyTable>(path + "/" + name, exclusive, readOnly, true, k);
  }
};

// Only checks that the path exists and is a folder; no table is opened until Shop.table asks for
// one.
Shop openShop(const std::string& path, bool raw, bool exact) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    raise(pos::Status::failure(pos::ErrorKind::MissingTable, std::strerror(errno), path));
  if (!S_ISDIR(st.st_mode))
    raise(pos::Status::failure(pos::ErrorKind::Other, "not a folder", path));
  return Shop{path, Kinds{raw, exact}};
}

}  // namespace

PYBIND11_MODULE(posconsole, m) {
  m.doc() =
      "The shop's DBF tables from Python: records read and changed under the suite's\n"
      "record locks, every index of the table kept, beside the programs that work on\n"
      "the same folder.";
  // The version string comes from POSCONSOLE_VERSION.
  m.attr("__version__") = POSCONSOLE_VERSION;

  // inc_ref gives the handle its own reference, which is never dropped, so the type outlives the
  // module object.
  gError = py::exception<pos::Error>(m, "Error").inc_ref();
  gError.attr("__doc__") = "A table that cannot be opened, read or written; the message names it.";
  // Both subclasses derive from Error, so `except posconsole.Error` catches them too.
  gLockTimeout = PyErr_NewException("posconsole.LockTimeout", gError.ptr(), nullptr);
  gLockTimeout.attr("__doc__") =
      "A record's lock not had within the timeout: another program holds it.";
  m.attr("LockTimeout") = gLockTimeout;
  gTableInUse = PyErr_NewException("posconsole.TableInUse", gError.ptr(), nullptr);
  gTableInUse.attr("__doc__") = "Another program holds the table in a mode that refuses this open.";
  m.attr("TableInUse") = gTableInUse;

  // The one-letter type is exposed as a one-character str.
  py::class_<pos::FieldDesc>(m, "Field",
                             "A field of a table: name, type (C N L D ...), length, decimals.")
      .def_readonly("name", &pos::FieldDesc::name)
      .def_property_readonly("type", [](const pos::FieldDesc& f) { return std::string(1, f.type); })
      .def_readonly("length", &pos::FieldDesc::length)
      .def_readonly("decimals", &pos::FieldDesc::decimals)
      .def("__repr__", [](const pos::FieldDesc& f) {
        // For example Field(M_SELL N 10,2).
        return "Field(" + f.name + " " + f.type + " " + std::to_string(f.length) + "," +
               std::to_string(f.decimals) + ")";
      });

  // Behaves as a read-only mapping over the snapshot's values.
  py::class_<Record>(
      m, "Record",
      "One record as it was read: a mapping of field names (any letter case) to values.")
      .def_readonly("recno", &Record::recno)
      .def_readonly("deleted", &Record::deleted)
      .def("__getitem__",
           [](const Record& r, const std::string& k) { return r.values[r.indexOf(k)]; })
      .def(
          "get",
          [](const Record& r, const std::string& k, py::object dflt) {
            try {
              return r.values[r.indexOf(k)];
            } catch (const py::key_error&) {
              // Any name the record lacks gives the default, None unless one is given.
              return dflt;
            }
          },
          py::arg("name"), py::arg("default") = py::none())
      .def("__contains__",
           [](const Record& r, const std::string& k) {
             try {
               r.indexOf(k);
               return true;
             } catch (const py::key_error&) {
               return false;
             }
           })
      .def("__len__", [](const Record& r) { return r.values.size(); })
      .def("__iter__", [](const Record& r) { return py::iter(py::cast(*r.names)); })
      .def("keys", [](const Record& r) { return *r.names; })
      .def("values", [](const Record& r) { return r.values; })
      .def("items", [](const Record& r) { return r.asDict().attr("items")(); })
      .def("as_dict", &Record::asDict)
      .def("__repr__", [](const Record& r) {
        return "<Record " + std::to_string(r.recno) + (r.deleted ? " deleted " : " ") +
               std::string(py::repr(r.asDict())) + ">";
      });

  // A context manager: __enter__ hands back the same object, and __exit__ releases it.
  py::class_<LockedRecord>(
      m, "LockedRecord",
      "A record under its lock: read and written as it is in the file; the changes\n"
      "are written and the lock ends at the end of the with block (or release()).")
      .def_property_readonly("recno", &LockedRecord::recno)
      .def_property_readonly("held", &LockedRecord::held)
      .def("__getitem__", &LockedRecord::get)
      .def("__setitem__", &LockedRecord::set)
      .def("record", &LockedRecord::record, "A snapshot of the record as it is now.")
      .def("release", &LockedRecord::release)
      .def(
          "__enter__", [](LockedRecord& r) -> LockedRecord& { return r; },
          py::return_value_policy::reference)
      .def("__exit__", [](LockedRecord& r, py::args) {
        r.release();
        // Returning False lets an exception raised in the with block propagate after the changes
        // are written.
        return false;
      });

  // Python-side iterator over a table's records.
  py::class_<RecordIterator>(m, "RecordIterator")
      .def(
          "__iter__", [](RecordIterator& it) -> RecordIterator& { return it; },
          py::return_value_policy::reference)
      .def("__next__", &RecordIterator::next);

  py::class_<PyTable>(
      m, "Table",
      "A table of a shop folder, open shared with every index that belongs to it.\n"
      "Table(path, exclusive=False, read_only=False, indexes=True, raw=False, exact=False);\n"
      "'.dbf' may be left out. Shop.table(name) opens one of a shop's.")
      .def(
          py::init([](const std::string& path, bool exclusive, bool readOnly, bool indexes,
                      bool raw, bool exact) {
            // The path is opened as given, with no shop folder in front.
            return std::make_unique<PyTable>(path, exclusive, readOnly, indexes, Kinds{raw, exact});
          }),
          py::arg("path"), py::arg("exclusive") = false, py::arg("read_only") = false,
          py::arg("indexes") = true, py::arg("raw") = false, py::arg("exact") = false)
      .def_property_readonly("path", &PyTable::path)
      .def_property_readonly("alias", [](PyTable& t) { return t.t().alias(); })
      .def_property_readonly("closed", &PyTable::closed)
      .def_property_readonly("fields", &PyTable::fields)
      .def_property_readonly("field_names",
                             [](PyTable& t) {
                               std::vector<std::string> n;
                               for (const auto& f : t.fields()) n.push_back(f.name);
                               return n;
                             })
      .def_property_readonly("orders", [](PyTable& t) { return t.t().orders(); })
      .def_property(
          "order", [](PyTable& t) { return t.t().order(); },
          [](PyTable& t, const std::string& name) { check(t.t().setOrder(name)); },
          "The controlling index by name (any letter case); '' is record order.")
      .def("__len__", [](PyTable& t) { return t.t().recCount(); })
      .def(
          "__iter__", [](PyTable& t) { return RecordIterator(t); }, py::keep_alive<0, 1>(),
          "Every record in record order, a snapshot each, deleted ones too.")
      .def("get", &PyTable::get, py::arg("recno"), "The record of that number, as it is now.")
      .def("seek", &PyTable::seek, py::arg("key"), py::arg("order") = "", py::arg("exact") = false,
           "The first record whose key in the order (an index by name; the controlling\n"
           "one when not given, which it becomes) begins with the key, or equals it with\n"
           "exact=True; None when there is none.")
      .def("lock", &PyTable::lock, py::arg("recno"), py::arg("timeout") = py::none(),
           py::keep_alive<0, 1>(),
           "Record recno under the suite's record lock, read again under it; waits up to\n"
           "timeout seconds (None: until had), else raises LockTimeout. In a with block;\n"
           "rec[FIELD] reads and writes it as it is in the file.")
      .def("update", &PyTable::update, py::arg("recno"), py::kw_only(),
           py::arg("timeout") = py::none(),
           "update(recno, FIELD=value, ...): the values written under the record's lock\n"
           "(the one a with table.lock(recno) holds, or one taken for the call), every index\n"
           "kept right; returns {FIELD: (before, after)} of the fields that changed.")
      .def("append", &PyTable::append, py::kw_only(), py::arg("timeout") = py::none(),
           "append(FIELD=value, ...): a new record with the values, under the append lock;\n"
           "returns its record number.")
      .def("close", &PyTable::close)
      .def(
          "__enter__", [](PyTable& t) -> PyTable& { return t; }, py::return_value_policy::reference)
      .def("__exit__",
           [](PyTable& t, py::args) {
             // Closing writes a held lock's changes and closes the table.
             t.close();
             return false;
           })
      .def("__repr__", [](PyTable& t) {
        // closed() is tested first because t() raises on a closed table.
        return "<posconsole.Table " + t.path() +
               (t.closed() ? " closed>" : " " + std::to_string(t.t().recCount()) + " records>");
      });

  py::class_<Shop>(m, "Shop", "A shop folder: open_shop(path).table(name) opens its tables.")
      .def_property_readonly("path", [](const Shop& s) { return s.path; })
      .def("table", &Shop::table, py::arg("name"), py::arg("exclusive") = false,
           py::arg("read_only") = false, py::arg("raw") = py::none(), py::arg("exact") = py::none(),
           "The table NAME of the shop (any letter case), opened shared with every index\n"
           "that belongs to it; raw and exact default to the shop's.")
      .def("__repr__", [](const Shop& s) { return "<posconsole.Shop " + s.path + ">"; });
  // The module-level entry point, giving a Shop whose tables inherit raw and exact.
  m.def("open_shop", &openShop, py::arg("path"), py::arg("raw") = false, py::arg("exact") = false,
        "The shop folder at path (posconsole.Error naming it when it is none): its\n"
        "tables by name, Shop.table(\"MASTPOS\"). raw=True gives text as bytes,\n"
        "exact=True numbers as decimal.Decimal.");

  // Tables still open at exit are closed while the runtime stands: pending
  // changes written, locks let go.
  py::module_::import("atexit").attr("register")(py::cpp_function([] {
    // Walks a copy because close() erases each table from the set while the walk goes on. The
    // runtime is never destroyed, so it still stands when these closes write pending changes and
    // let locks go.
    for (PyTable* t : std::set<PyTable*>(openTables())) t->close();
  }));
}
