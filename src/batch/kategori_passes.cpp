// The two passes of the category job. Each pass reads the fields it decides
// on for all items at once (a few large reads) and walks MASTPOS1 in index
// order, a batch of items at a time. An item whose copy already holds the
// code the pass gives it is left alone; any other item is, after the batch
// was walked, locked, which reads it again, the code is decided anew on the
// record as the lock read it, and the record is written (when the code
// differs) and released: lock, read, write, unlock. So a value changed by
// another workstation after the copy was made is never written back, and a
// code is never decided on values older than the lock.
#include <algorithm>
#include <optional>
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
// Items of a batch to change at most: enough that their locked writes
// outlast the pause after a hold of the index locks.
constexpr size_t kBatch = 4096;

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

// Walks the items in MASTPOS1 order a batch at a time. `decide` looks at
// each item on the copy while the index locks are held, and returns what an
// item that needs a change takes to its lock; `change` then takes those
// items one by one, the walk standing still and no index read. A batch ends
// when the index locks have been held their time: the record work goes on
// while a writer of the indexes gets in.
template <class Pending, class Decide, class Change>
void walkInBatches(Workspace& ws, Decide decide, Change change) {
  WorkArea& area = *ws.area(kItems);
  IndexReadHolds& holds = ws.indexReadHolds();
  std::vector<Pending> batch;
  ws.select(kItems);
  ws.goTop();
  while (!ws.eof()) {
    WorkArea::Place last;
    for (;;) {
      if (std::optional<Pending> p = decide(ws.recno())) batch.push_back(std::move(*p));
      last = area.place();
      workTick();  // between items: a quit signal ends the job here, nothing half written
      if (batch.size() >= kBatch || holds.letGoWhenDue()) break;
      ws.skip();
      if (ws.eof()) break;
    }
    for (const Pending& p : batch) {
      area.returnTo(WorkArea::Place::record(p.recno));
      change(p);
      workTick();
      holds.letGoWhenDue();
    }
    batch.clear();
    // On from the last item decided: one added after it meanwhile is met.
    area.returnTo(last);
    ws.skip();
  }
}

// Pass 1: the default, or the group rule's code when the item's group is
// one the rule names.
Value passOneCode(CodeLookup& groups, const Value& group) {
  const auto name = groups.find(group);
  const bool matches = name && CategoryMatcher::standard().groupMatches(name->str());
  return Value(matches ? kGroupRuleCode : kDefaultCode);
}

// Pass 2: the barcode's assignment (`assignment(barcode)`), then every item
// rule that holds, in order: the last one that holds gives the code;
// without either the code stays.
template <class Assignment>
Value passTwoCode(Assignment assignment, std::vector<const ItemRule*>& matched,
                  const Value& code, const Value& barcode, const std::string& name) {
  // The barcode as stored, trailing blanks included; the seek cuts it to the key length.
  CategoryMatcher::standard().matchItem(name, barcode.str(), matched);
  if (!matched.empty()) return Value(matched.back()->code);
  if (auto kode = assignment(barcode)) return *kode;
  return code;
}

}  // namespace

void kategoriPassOne(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  enum { kGroup, kVend };
  BulkRecords items;
  items.read(*ws.area(kItems)->table(), {"M_GROUP", "M_VEND"});
  CodeLookup groups(ws, kGroups, "G_NAMA");
  // `code`: what the copy's group gave, unless the item was added since.
  struct Pending {
    uint32_t recno;
    std::optional<Value> code;
  };
  HeldIndexReads held(ws);
  walkInBatches<Pending>(
      ws,
      [&](uint32_t r) -> std::optional<Pending> {
        if (!items.holds(r)) return Pending{r, std::nullopt};
        Value code = passOneCode(groups, items.field(r, kGroup));
        if (!items.same(r, kVend, code)) return Pending{r, std::move(code)};
        ++state.reached;
        keepOldCode(state, r, items.field(r, kVend).str());
        return std::nullopt;
      },
      [&](const Pending& p) {
        ++state.reached;  // counted before its write: one that fails may have gone through
        const bool locked = lockItem(ctx, state.options);
        keepOldCode(state, p.recno, ws.field("M_VEND").str());  // as the lock read it
        if (locked) {
          const Value group = ws.field("M_GROUP");
          const bool asCopied = p.code && items.same(p.recno, kGroup, group);
          ws.setField("M_VEND", asCopied ? *p.code : passOneCode(groups, group));
        }
        ws.unlock();
      });
}

void kategoriPassTwo(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  enum { kUrt, kNama, kVend };
  std::vector<const ItemRule*> matched;
  BulkRecords items;
  items.read(*ws.area(kItems)->table(), {"M_URT", "M_NAMA", "M_VEND"});
  CodeLookup assignments(ws, kAssignments, "KODE");
  auto count = [&](uint32_t r, const std::string& code) {
    ++state.codeCounts[code];
    ++state.items;
    if (storedCode(state, r) != std::string_view(code).substr(0, state.width)) ++state.changed;
  };
  // `kode`: the assignment of the copy's barcode, when it was looked up.
  struct Pending {
    uint32_t recno;
    std::optional<std::optional<Value>> kode;
  };
  HeldIndexReads held(ws);
  walkInBatches<Pending>(
      ws,
      [&](uint32_t r) -> std::optional<Pending> {
        if (!items.holds(r)) return Pending{r, std::nullopt};
        std::optional<std::optional<Value>> kode;
        auto lookUp = [&](const Value& barcode) { return *(kode = assignments.find(barcode)); };
        const Value vend = items.field(r, kVend);
        Value code = passTwoCode(lookUp, matched, vend, items.field(r, kUrt),
                                 items.field(r, kNama).str());
        if (!items.same(r, kVend, code)) return Pending{r, std::move(kode)};
        count(r, vend.str());
        return std::nullopt;
      },
      [&](const Pending& p) {
        if (lockItem(ctx, state.options)) {
          auto lookUp = [&](const Value& barcode) {
            return p.kode && items.same(p.recno, kUrt, barcode) ? *p.kode
                                                                : assignments.find(barcode);
          };
          ws.setField("M_VEND", passTwoCode(lookUp, matched, ws.field("M_VEND"),
                                            ws.field("M_URT"), ws.field("M_NAMA").str()));
        }
        const std::string code = ws.field("M_VEND").str();
        ws.unlock();
        count(p.recno, code);
      });
}

}  // namespace pos
