// The two passes of the category job. Each pass reads the fields it decides
// on for all items at once (a few large reads) and walks MASTPOS1 in index
// order. An item whose copy already holds the code the pass gives it is left
// alone; any other item is locked, which reads it again, the code is decided
// anew on the record as the lock read it, and the record is written (when
// the code differs) and released: lock, read, write, unlock. So a value
// changed by another workstation after the copy was made is never written
// back, and a code is never decided on values older than the lock.
#include <algorithm>
#include <string>
#include <vector>

#include "batch/category_matcher.h"
#include "batch/kategori_job.h"
#include "platform/os/clock.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/bulk_records.h"
#include "platform/table/work_area.h"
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

// A code table consulted through its index: the record number from the
// index pages (cached while the index lock is held and the index is
// unchanged), the value from a copy read at the start of the pass, or from
// the record itself when it was added since.
class CodeLookup {
 public:
  CodeLookup(Workspace& ws, int area, std::string_view field)
      : area_(*ws.area(area)), field_(field) {
    copy_.read(*area_.table(), {field_});
  }
  std::optional<Value> find(const Value& key) {
    const auto recno = area_.lookUp(key);
    if (!recno) return std::nullopt;
    if (copy_.holds(*recno)) return copy_.field(*recno, 0);
    area_.go(*recno);
    return area_.field(field_);
  }

 private:
  WorkArea& area_;
  std::string_view field_;
  BulkRecords copy_;
};

// Pass 1: the default, or the group rule's code when the item's group is
// one the rule names.
Value passOneCode(CodeLookup& groups, const Value& group) {
  const auto name = groups.find(group);
  const bool matches = name && CategoryMatcher::standard().groupMatches(name->str());
  return Value(matches ? kGroupRuleCode : kDefaultCode);
}

// Pass 2: the barcode's assignment, then every item rule that holds, in
// order: the last one that holds gives the code; without either the code
// stays.
Value passTwoCode(CodeLookup& assignments, std::vector<const ItemRule*>& matched,
                  const Value& code, const Value& barcode, const std::string& name) {
  // The barcode as stored, trailing blanks included; the seek cuts it to the key length.
  CategoryMatcher::standard().matchItem(name, barcode.str(), matched);
  if (!matched.empty()) return Value(matched.back()->code);
  if (auto kode = assignments.find(barcode)) return *kode;
  return code;
}

}  // namespace

void kategoriPassOne(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  const KategoriOptions& o = state.options;
  enum { kGroup, kVend };
  ws.select(kItems);
  BulkRecords items;
  items.read(*ws.area(kItems)->table(), {"M_GROUP", "M_VEND"});
  CodeLookup groups(ws, kGroups, "G_NAMA");
  HeldIndexReads held(ws);
  ws.goTop();
  while (!ws.eof()) {
    const uint32_t r = ws.recno();
    ++state.reached;  // counted before its write: one that fails may have gone through
    if (items.holds(r) && items.same(r, kVend, passOneCode(groups, items.field(r, kGroup)))) {
      keepOldCode(state, r, items.field(r, kVend).str());
    } else {
      const bool locked = lockItem(ctx, o);
      keepOldCode(state, r, ws.field("M_VEND").str());  // as the lock read it
      if (locked) ws.setField("M_VEND", passOneCode(groups, ws.field("M_GROUP")));
      ws.unlock();
    }
    workTick();  // between items: a quit signal ends the job here, nothing pending
    ws.skip();
  }
}

void kategoriPassTwo(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  const KategoriOptions& o = state.options;
  enum { kUrt, kNama, kVend };
  std::vector<const ItemRule*> matched;
  ws.select(kItems);
  BulkRecords items;
  items.read(*ws.area(kItems)->table(), {"M_URT", "M_NAMA", "M_VEND"});
  CodeLookup assignments(ws, kAssignments, "KODE");
  HeldIndexReads held(ws);
  ws.goTop();
  while (!ws.eof()) {
    const uint32_t r = ws.recno();
    std::string code;
    if (items.holds(r) &&
        items.same(r, kVend,
                   passTwoCode(assignments, matched, items.field(r, kVend), items.field(r, kUrt),
                               items.field(r, kNama).str()))) {
      code = items.field(r, kVend).str();
    } else {
      if (lockItem(ctx, o))
        ws.setField("M_VEND", passTwoCode(assignments, matched, ws.field("M_VEND"),
                                          ws.field("M_URT"), ws.field("M_NAMA").str()));
      code = ws.field("M_VEND").str();
      ws.unlock();
    }
    ++state.codeCounts[code];
    ++state.items;
    if (storedCode(state, r) != std::string_view(code).substr(0, state.width)) ++state.changed;
    workTick();
    ws.skip();
  }
}

}  // namespace pos
