// The two passes of the category job. Every write of M_VEND is preceded by
// its own REC_LOCK(0), even when the item is locked already: each lock writes
// what is pending, and a lock taken anew reads the record again, so no write
// rests on a copy that another workstation has changed meanwhile. An item
// still held needs no new read: nobody else can have written it.
#include <algorithm>
#include <string>
#include <vector>

#include "batch/category_matcher.h"
#include "batch/kategori_job.h"
#include "platform/os/clock.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

namespace {
constexpr int kItems = 1, kAssignments = 2, kGroups = 3;

// A pass waits for no key except in a refused REC_LOCK, before which the
// engine lets every held index lock go.
class HeldIndexReads {
 public:
  explicit HeldIndexReads(Workspace& ws) : ws_(ws) { ws_.holdIndexReads(true); }
  ~HeldIndexReads() { ws_.holdIndexReads(false); }
  HeldIndexReads(const HeldIndexReads&) = delete;
  HeldIndexReads& operator=(const HeldIndexReads&) = delete;

 private:
  Workspace& ws_;
};

// "waiting for record 1 of MASTPOS.dbf: another program holds its lock"
std::string heldRecord(Workspace& ws) {
  return "waiting for record " + std::to_string(ws.recno()) + " of " + ws.alias() +
         ".dbf: another program holds its lock";
}

std::string secondsSoFar(double s) { return " (" + std::to_string(long(s)) + " s so far)"; }

[[noreturn]] void giveUp(Workspace& ws, double maxWait) {
  throw KategoriLockGivenUp{heldRecord(ws) + "; gave up after " + std::to_string(long(maxWait)) +
                            " s"};
}

// REC_LOCK(0) as the job has always called it: attempts every half second
// without limit. Only when the run asked to hear of long waits or to give
// up is the wait cut up: the first part, then a word about which record it
// waits for, then the rest (without limit, or up to maxWait); for the
// terminal's notice the rest goes in steps of a second, each told.
bool lockItem(Context& ctx, const KategoriOptions& o) {
  if (!o.onLongWait && !o.onWaiting && o.maxWait <= 0) return REC_LOCK(ctx, 0);
  const double first = o.maxWait > 0 ? std::min(o.reportWaitAfter, o.maxWait) : o.reportWaitAfter;
  const int64_t startUs = ctx.clock->nowUs();
  if (REC_LOCK(ctx, first)) return true;
  Workspace& ws = *ctx.tables;
  if (o.maxWait > 0 && o.maxWait <= first) giveUp(ws, o.maxWait);
  if (o.onLongWait) o.onLongWait(heldRecord(ws) + secondsSoFar(first));
  if (!o.onWaiting) {
    if (REC_LOCK(ctx, o.maxWait > 0 ? o.maxWait - first : 0)) return true;
    giveUp(ws, o.maxWait);
  }
  struct Clear {
    const KategoriOptions& o;
    ~Clear() { o.onWaiting(std::string()); }
  } clear{o};
  for (;;) {
    const double waited = double(ctx.clock->nowUs() - startUs) / 1e6;
    if (o.maxWait > 0 && waited >= o.maxWait) giveUp(ws, o.maxWait);
    // One screen row: the record, the table and the seconds so far.
    o.onWaiting("Waiting for record " + std::to_string(ws.recno()) + " of " + ws.alias() +
                ".dbf, locked by another program: " +
                std::to_string(long(std::max(waited, first))) + " s");
    if (REC_LOCK(ctx, 1)) return true;
  }
}

std::string_view storedCode(KategoriPassState& st, uint32_t recno) {
  const size_t at = size_t(recno) * st.width;
  if (st.width == 0 || at + st.width > st.oldCodes.size()) return {};
  return std::string_view(st.oldCodes).substr(at, st.width);
}

void keepOldCode(KategoriPassState& st, uint32_t recno, const std::string& code) {
  if (st.width == 0) st.width = std::max<size_t>(code.size(), 1);
  const size_t at = size_t(recno) * st.width;
  if (st.oldCodes.size() < at + st.width) st.oldCodes.resize(at + st.width, '\0');
  st.oldCodes.replace(at, st.width, code.substr(0, st.width));
}

}  // namespace

void kategoriPassOne(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  const CategoryMatcher& rules = CategoryMatcher::standard();
  const KategoriOptions& o = state.options;
  HeldIndexReads held(ws);
  ws.select(kItems);
  ws.goTop();
  while (!ws.eof()) {
    const bool locked = lockItem(ctx, o);
    keepOldCode(state, ws.recno(), ws.field("M_VEND").str());  // as the lock read it
    if (locked) ws.setField("M_VEND", Value(kDefaultCode));
    ++state.reached;
    const Value group = ws.field("M_GROUP");
    ws.select(kGroups);
    ws.seek(group);
    if (ws.found() && rules.groupMatches(ws.field("G_NAMA").str())) {
      ws.select(kItems);
      if (lockItem(ctx, o)) ws.setField("M_VEND", Value(kGroupRuleCode));
    }
    // Releases whichever area is current: when the group did not match that
    // is GROUP, so the item's lock stays until the next item is locked.
    ws.unlock();
    ws.select(kItems);
    workTick();  // between items: a quit signal ends the job here, nothing pending
    ws.skip();
  }
}

void kategoriPassTwo(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  const CategoryMatcher& rules = CategoryMatcher::standard();
  const KategoriOptions& o = state.options;
  std::vector<const ItemRule*> matched;
  HeldIndexReads held(ws);
  ws.select(kItems);
  ws.goTop();
  while (!ws.eof()) {
    // As stored, trailing blanks included; the seek cuts it to the key length.
    const Value barcodeKey = ws.field("M_URT");
    ws.select(kAssignments);
    ws.seek(barcodeKey);
    if (ws.found()) {
      const Value kode = ws.field("KODE");
      ws.select(kItems);
      if (lockItem(ctx, o)) ws.setField("M_VEND", kode);
      ws.unlock();
    }
    ws.select(kItems);
    // Each rule is tested on the record as it stands when its turn comes: a
    // lock taken anew reads the record again, so when the name or barcode
    // changed meanwhile, the rules after it are tested on the new values.
    std::string name = ws.field("M_NAMA").str(), barcode = ws.field("M_URT").str();
    rules.matchItem(name, barcode, matched);
    for (size_t i = 0; i < matched.size(); ++i) {
      const ItemRule& rule = *matched[i];
      if (!lockItem(ctx, o)) continue;
      ws.setField("M_VEND", Value(rule.code));
      std::string nowName = ws.field("M_NAMA").str(), nowBarcode = ws.field("M_URT").str();
      if (nowName == name && nowBarcode == barcode) continue;
      name = std::move(nowName);
      barcode = std::move(nowBarcode);
      rules.matchItem(name, barcode, matched);
      std::erase_if(matched, [&](const ItemRule* r) { return r->number <= rule.number; });
      i = size_t(-1);  // from the first of the remaining matches
    }
    const std::string code = ws.field("M_VEND").str();
    ++state.codeCounts[code];
    ++state.items;
    if (storedCode(state, ws.recno()) != std::string_view(code).substr(0, state.width))
      ++state.changed;
    ws.unlock();
    workTick();
    ws.skip();
  }
}

}  // namespace pos
