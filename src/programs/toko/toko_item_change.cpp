/*
 * Changes one numeric field of an item and writes a record of the change to the trail table. The
 * steps run in order. Both tables are opened. The item is found by record number or through the
 * code index. The record is locked, or a new one is appended when the change allows it, and the
 * code is checked again under the lock. The trail is locked for append. The field is committed,
 * then the trail entry is written. If the trail entry cannot be written, the old value is put
 * back. On a Failed result `why` carries the text for the clerk.
 */
#include "programs/toko/toko_item_change.h"

#include <chrono>
#include <ctime>
#include <optional>

#include <posconsole/tables.h>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_lock_wait.h"
#include "shop/change_trail.h"
#include "shop/shop_layout.h"

namespace pos {

namespace {

// A lock is tried once with no waiting; tokoWaitForLock repeats the try, which lets Esc stop the
// wait.
constexpr std::chrono::milliseconds kOneTry{0};

std::string timeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

// Takes the lock `take` gives, waiting on the bottom row; false after Esc.
template <class Take>
bool waitFor(Context& ctx, const std::string& what, std::optional<TableLock>& held, Take&& take) {
  // The lock is moved into `held` in the caller's frame, so it is still held after this lambda
  // returns.
  return tokoWaitForLock(ctx, what, [&] {
    Result<TableLock> l = take();
    if (l) held.emplace(std::move(*l));
    return bool(l);
  }, true);
}

// `why` must not be null; it is written before Failed is returned.
TokoChangeResult failed(std::string* why, const std::string& text) {
  *why = text;
  return TokoChangeResult::Failed;
}

}  // namespace

TokoChangeResult tokoChangeItem(Context& ctx, const TokoItemChange& c, std::string* why) {
  if (ctx.settings.readOnlyTables)
    return failed(why, "Folder toko hanya bisa dibaca: tidak ada yang diubah");
  Result<Table> trail = openChangeTrail(ctx, c.trail);
  if (!trail) return failed(why, "Tidak diubah: " + trail.status().message());
  Result<Table> items = Table::open(ctx, c.table);
  if (!items) return failed(why, "Tidak diubah: " + items.status().message());
  const ShopTable* layout = shopLayout().table(c.table);
  const std::string& codeField = c.codeField;
  auto holdsItem = [&] {
    const auto v = items->field(codeField);
    return !items->eof() && v && trimmed(v->str()) == c.code;
  };
  bool there = false;
  // A record number beyond recCount is not trusted; the code index is used instead. When the table
  // has no layout, or its order cannot be set, the item counts as not there.
  if (c.record != 0 && c.record <= items->recCount()) {
    there = items->go(c.record) && holdsItem();
  } else if (layout && items->setOrder(layout->codeIndex)) {
    there = items->seekExact(Value(c.code)) && holdsItem();
  }
  std::optional<TableLock> itemLock, appendLock;
  const std::string what = "barang " + c.code;
  if (!there && c.addWhenMissing) {
    if (!waitFor(ctx, c.table + ".dbf", appendLock, [&] { return items->lockAppend(kOneTry); }))
      return TokoChangeResult::GaveUp;
    Result<TableLock> added = items->append(kOneTry);
    if (!added) return failed(why, "Tidak diubah: " + added.status().message());
    itemLock.emplace(std::move(*added));
    if (Status s = items->setField(codeField, Value(c.code)); !s) return failed(why, "Tidak diubah: " + s.message());
  } else if (!there) {
    return failed(why, "Barang " + c.code + " sudah tidak ada");
  } else {
    if (!waitFor(ctx, what, itemLock, [&] { return items->lockRecord(kOneTry); })) return TokoChangeResult::GaveUp;
    // Read again under the lock: another console may have changed it meanwhile.
    if (!holdsItem()) return failed(why, "Barang " + c.code + " sudah tidak ada");
  }
  const auto current = items->field(c.field);
  if (!current) return failed(why, "Tidak diubah: " + current.status().message());
  const double before = current->isNumber() ? current->num() : 0;
  // `before` is 0 for a field that is not a number. The check also needs `there`, so a newly
  // appended record is always written: with value 0, before 0 and there false, the change goes
  // ahead.
  if (before == c.value && there) return TokoChangeResult::Unchanged;
  std::optional<TableLock> trailAppend;
  if (!waitFor(ctx, std::string(c.trail) + ".dbf", trailAppend, [&] { return trail->lockAppend(kOneTry); }))
    return TokoChangeResult::GaveUp;
  if (Status s = items->setField(c.field, Value(c.value)); !s) return failed(why, "Tidak diubah: " + s.message());
  if (Status s = items->commit(); !s) return failed(why, "Tidak diubah: " + s.message());
  Result<TableLock> entry = trail->append(kOneTry);
  Status written = entry ? writeTrailEntry(*trail, {ctx.clock->today(), timeOfDay(), c.code, before, c.value,
                                                    ctx.vars.get("KONSOL").strOr("")})
                         : entry.status();
  // The value read before the change is written back and committed, so the item does not differ
  // from what the trail records.
  if (!written) {
    // No change without its trail.
    items->setField(c.field, Value(before));
    items->commit();
    return failed(why, "Tidak diubah: " + written.message());
  }
  return TokoChangeResult::Changed;
}

}  // namespace pos
