/*
 * Wraps the engine's work areas in move-only handles: a Table owns one area from open() until its
 * destructor closes it, and a TableLock holds either a record lock or the table's append lock
 * until it is released or destroyed. Engine errors (RtError) become Status results through
 * attempt() instead of escaping, and lock waits poll through tryFor(), sleeping in short steps on
 * the context's clock. Opening with indexes attaches the shop's indexes found in the table's own
 * folder. Both handles keep only an area number and check ctx->tables before closing or releasing,
 * so they do nothing once the runtime's tables are gone.
 */
#include <posconsole/tables.h>

#include <algorithm>
#include <optional>

#include "platform/os/clock.h"
#include "platform/runtime/context.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/dbf/dbf_table.h"
#include "platform/table/dbf/dbf_values.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "shop/shop_tables.h"

namespace pos {

namespace {

// The longest sleep between lock attempts, in microseconds (20 ms).
constexpr int64_t kLockStepUs = 20'000;

WorkArea& areaOf(Context& ctx, int n) { return *ctx.tables->area(n); }

// The engine's error as a result; anything else is no error of ours to hide.
template <class Op>
Status attempt(Op&& op) {
  try {
    op();
    return {};
  } catch (const RtError& e) {
    return Status::of(e);
  }
}

// Tries `op` until it holds or the limit has passed; the clock's sleep is an
// interrupt point, no key is read.
template <class Op>
Status tryFor(Context& ctx, std::chrono::milliseconds limit, const std::string& what,
              const std::string& file, Op&& op) {
  // The deadline in microseconds: a limit of 250 ms gives end = now + 250000.
  const int64_t end = ctx.clock->nowUs() + int64_t(limit.count()) * 1000;
  for (;;) {
    bool had = false;
    // An engine error ends the wait at once with that error; only a false result is tried again,
    // and op runs at least once even with a zero limit.
    if (Status s = attempt([&] { had = op(); }); !s) return s;
    if (had) return {};
    const int64_t left = end - ctx.clock->nowUs();
    if (left <= 0)
      return Status::failure(ErrorKind::LockTimeout,
                             what + " not had within " + std::to_string(limit.count()) + " ms", file);
    workTick();
    // The last sleep never passes the deadline: with 7 ms left it sleeps 7000 µs, not 20000.
    ctx.clock->sleepUs(std::min(left, kLockStepUs));
  }
}

// Keeps the program's current area while the engine works in another.
struct AreaScope {
  // The destructor puts the old area back even when the body throws, which open() relies on inside
  // attempt().
  AreaScope(Workspace& ws, int n) : ws(ws), was(ws.current()) { ws.select(n); }
  ~AreaScope() { ws.select(was); }
  Workspace& ws;
  int was;
};

std::string folderOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? "." : std::string(path.substr(0, slash));
}

}  // namespace

// --- locks

TableLock::TableLock(TableLock&& o) noexcept
    : ctx_(o.ctx_), area_(o.area_), kind_(o.kind_), recno_(o.recno_) {
  // A null context makes the moved-from lock's release() a no-op, so the lock is let go only once.
  o.ctx_ = nullptr;
}

TableLock& TableLock::operator=(TableLock&& o) noexcept {
  if (this != &o) {
    // Any lock this one already holds is let go before it takes over the other's.
    release();
    ctx_ = o.ctx_;
    area_ = o.area_;
    kind_ = o.kind_;
    recno_ = o.recno_;
    o.ctx_ = nullptr;
  }
  return *this;
}

TableLock::~TableLock() { release(); }

void TableLock::release() {
  // After the runtime's shutdown the tables are closed already.
  if (!ctx_ || !ctx_->tables) return;
  WorkArea& a = areaOf(*ctx_, area_);
  // Cleared before the engine is called, so a throw below cannot lead to a second release.
  ctx_ = nullptr;
  try {
    if (!a.used()) return;
    if (kind_ == Kind::Append)
      a.table()->releaseAppendLock();
    else
      a.unlock();
  } catch (const RtError&) {
    // Nothing to hand it to from a destructor; the next call meets it.
  }
}

// --- the table

Result<Table> Table::open(Context& ctx, std::string_view path, const TableOptions& o) {
  Workspace& ws = *ctx.tables;
  int n = 0;
  // The lowest unused area is taken; the loop stops as soon as n is set.
  for (int i = 1; i <= Workspace::kMaxAreas && n == 0; ++i)
    if (!ws.area(i)->used()) n = i;
  if (n == 0) return Status::failure(ErrorKind::Other, "no free work area", std::string(path));
  WorkArea& a = areaOf(ctx, n);
  bool opened = false;
  Status s = attempt([&] { opened = a.open(path, o.exclusive, o.readOnly); });
  if (!s) return s;
  // A false result without an error is read as the file being held by another program.
  if (!opened)
    return Status::failure(ErrorKind::TableInUse, "in use by another program", std::string(path));
  Table t(ctx, n);
  if (!o.indexes) return t;
  s = attempt([&] {
    AreaScope scope(ws, n);
    // The scope makes this area current, which shopIndexesOf() expects, and the code index comes
    // first, so order 1 makes it controlling; with no index the order is 0, record order.
    for (const std::string& index : shopIndexesOf(ws, baseName(path), folderOf(path))) a.addIndex(index);
    a.setOrder(a.indexCount() > 0 ? 1 : 0);
    a.goTop();
  });
  if (!s) return s;  // t closes the area on its way out
  return t;
}

Table::Table(Table&& o) noexcept : ctx_(o.ctx_), area_(o.area_) { o.ctx_ = nullptr; }

Table& Table::operator=(Table&& o) noexcept {
  if (this != &o) {
    // The destructor closes the area held now and clears ctx_ before the other's area is taken.
    this->~Table();
    ctx_ = o.ctx_;
    area_ = o.area_;
    o.ctx_ = nullptr;
  }
  return *this;
}

Table::~Table() {
  if (!ctx_ || !ctx_->tables) return;
  try {
    areaOf(*ctx_, area_).close();
  } catch (const RtError&) {
  }
  ctx_ = nullptr;
}

std::string Table::alias() const { return areaOf(*ctx_, area_).alias(); }

std::vector<std::string> Table::orders() const {
  WorkArea& a = areaOf(*ctx_, area_);
  std::vector<std::string> out;
  for (size_t i = 0; i < a.indexCount(); ++i) out.push_back(baseName(a.index(i).path()));
  return out;
}

Status Table::setOrder(std::string_view index) {
  WorkArea& a = areaOf(*ctx_, area_);
  // An empty name selects record order (0).
  if (index.empty()) return attempt([&] { a.setOrder(0); });
  const std::vector<std::string> names = orders();
  for (size_t i = 0; i < names.size(); ++i)
    if (equalsNoCase(names[i], baseName(index))) return attempt([&] { a.setOrder(int(i) + 1); });
  return Status::failure(ErrorKind::UnknownOrder, "no index " + std::string(index) + " is open",
                         a.alias());
}

std::string Table::order() const {
  const WorkArea& a = areaOf(*ctx_, area_);
  // Order k is the k-th name of orders(), hence the minus one.
  return a.order() == 0 ? std::string() : orders()[size_t(a.order() - 1)];
}

std::vector<FieldDesc> Table::fields() const {
  std::vector<FieldDesc> out;
  for (const FieldInfo& f : areaOf(*ctx_, area_).fieldInfos())
    out.push_back({f.name, f.type, f.length, f.decimals});
  return out;
}

bool Table::hasField(std::string_view name) const {
  return areaOf(*ctx_, area_).table()->header().fieldIndex(name) >= 0;
}

Result<Value> Table::field(std::string_view name) const {
  Value v;
  if (Status s = attempt([&] { v = areaOf(*ctx_, area_).field(name); }); !s) return s;
  return v;
}

Result<std::vector<Value>> Table::values() const {
  WorkArea& a = areaOf(*ctx_, area_);
  std::vector<Value> out;
  Status s = attempt([&] {
    const std::string& rec = a.recordBytes();
    const auto& fields = a.table()->header().fields;
    out.reserve(fields.size());
    for (const DbfField& f : fields)
      out.push_back(decodeDbfValue(f, std::string_view(rec).substr(std::min<size_t>(f.offset, rec.size()), f.length)));
  });
  if (!s) return s;
  return out;
}

Status Table::setField(std::string_view name, const Value& v) {
  return attempt([&] { areaOf(*ctx_, area_).setField(name, v); });
}

bool Table::seekPrefix(const Value& prefix) {
  WorkArea& a = areaOf(*ctx_, area_);
  bool found = false;
  // An engine error is dropped here; found stays false.
  attempt([&] {
    if (prefix.isChar() && prefix.str().empty()) {
      // Every key begins with nothing; a look-up of nothing finds nothing.
      a.goBottom();
      // Going one past the last record leaves the area at end of table.
      a.skip(1);
      return;
    }
    found = a.seek(prefix);
  });
  return found;
}

bool Table::seekExact(const Value& key) {
  WorkArea& a = areaOf(*ctx_, area_);
  // With no controlling index or a non-character key there is no key width to pad to, so a prefix
  // seek is used.
  if (a.order() == 0 || !key.isChar()) return seekPrefix(key);
  const size_t width = a.index(size_t(a.order() - 1)).ntx().keySize();
  std::string k = key.str();
  if (k.size() > width) {
    seekPrefix(Value(std::string()));  // longer than any key: nothing equals it
    return false;
  }
  // Padded to the key width so only a whole key matches: width 10 and "AB" seek "AB" plus eight
  // spaces, which "ABC" no longer satisfies.
  k.resize(width, ' ');
  return seekPrefix(Value(k));
}

Status Table::goTop() {
  return attempt([&] { areaOf(*ctx_, area_).goTop(); });
}
Status Table::skip(long n) {
  return attempt([&] { areaOf(*ctx_, area_).skip(n); });
}
Status Table::go(uint32_t recno) {
  // Unread until asked for: a lock that follows reads it under the lock.
  return attempt([&] {
    WorkArea& a = areaOf(*ctx_, area_);
    // With a filter set the record is read at once through go().
    if (a.filter().empty())
      a.goUnread(recno);
    else
      a.go(recno);
  });
}
bool Table::eof() const { return areaOf(*ctx_, area_).eof(); }
uint32_t Table::recno() const { return areaOf(*ctx_, area_).recno(); }
uint32_t Table::recCount() const {
  uint32_t n = 0;
  // An engine error reads as 0 records.
  attempt([&] { n = areaOf(*ctx_, area_).recCount(); });
  return n;
}
bool Table::deleted() const { return areaOf(*ctx_, area_).deleted(); }

Result<TableLock> Table::lockRecord(std::chrono::milliseconds limit) {
  WorkArea& a = areaOf(*ctx_, area_);
  // At end of table there is no record under the area to lock.
  if (a.eof())
    return Status::failure(ErrorKind::Other, "no record to lock (end of table)", a.alias());
  // Taken before the wait, for the message and the lock that names the record.
  const uint32_t recno = a.recno();
  Status s = tryFor(*ctx_, limit, "the lock of record " + std::to_string(recno), a.alias(),
                    [&] { return a.recordLock(); });
  if (!s) return s;
  return TableLock(*ctx_, area_, TableLock::Kind::Record, recno);
}

Result<TableLock> Table::lockAppend(std::chrono::milliseconds limit) {
  WorkArea& a = areaOf(*ctx_, area_);
  Status s = tryFor(*ctx_, limit, "the append lock", a.alias(),
                    [&] { return a.table()->tryHoldAppendLock(); });
  if (!s) return s;
  return TableLock(*ctx_, area_, TableLock::Kind::Append, 0);
}

Result<TableLock> Table::append(std::chrono::milliseconds limit) {
  WorkArea& a = areaOf(*ctx_, area_);
  // The append lock is had within the limit first, so appendBlank never
  // waits; one the caller holds stays held.
  std::optional<Result<TableLock>> held;
  // When the caller already holds the append lock, held stays empty and nothing is taken here.
  if (!a.table()->holdsAppendLock()) {
    held.emplace(lockAppend(limit));
    if (!*held) return held->status();
  }
  bool locked = false;
  // On every return below, an append lock taken here is let go when held goes out of scope.
  if (Status s = attempt([&] { locked = a.append(); }); !s) return s;
  if (!locked)
    return Status::failure(ErrorKind::LockTimeout,
                           "record " + std::to_string(a.recno()) + " appended but not locked",
                           a.alias());
  // The caller gets the new record's lock; any append lock taken above is let go as this returns.
  return TableLock(*ctx_, area_, TableLock::Kind::Record, a.recno());
}

Status Table::commit() {
  return attempt([&] { areaOf(*ctx_, area_).commit(true); });
}

}  // namespace pos
