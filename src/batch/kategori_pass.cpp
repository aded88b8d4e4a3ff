// The category job's pass: every item of MASTPOS, in MASTPOS1 order, is
// locked, read under its lock, decided on the values that read gave, written
// when its code changes and released: lock, read, (write,) unlock. No item
// is ever decided on a copy older than its lock, so an edit another
// workstation saved while the job waited is categorised with the rest.
//
// The code tables are consulted through their indexes, whose pages the
// engine keeps only while their headers say nothing changed, and a copy of
// their values read in bulk. The copy serves many items, but never across a
// wait for a lock and never for more than kFreshFor items.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/assignment_lookup.h"
#include "batch/category_matcher.h"
#include "batch/kategori_job.h"
#include "platform/os/clock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/bulk_records.h"
#include "platform/table/dbf/dbf_header.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "tables/table_routines.h"

namespace pos {

namespace {
constexpr int kItems = 1, kAssignments = 2, kGroups = 3;
// Index entries read in one operation of the walk.
constexpr size_t kAhead = 256;
// Items a copy of the code tables may serve at most.
constexpr long kFreshFor = 1000;

// The walk holds its index reads between items; the engine lets them go
// before any wait for a record lock and before an error is shown.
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

enum class Locked { AtOnce, AfterAWait, No };

// REC_LOCK(0) as the job has always called it: attempts every half second
// without limit. Only when the run asked to hear of long waits or to give
// up is the wait cut up: the first part, then a word about which record it
// waits for, then the rest (without limit, or up to maxWait); for the
// terminal's notice the rest goes in steps of a second, each told.
Locked lockItem(Context& ctx, const KategoriPassState& st) {
  const KategoriOptions& o = st.options;
  Workspace& ws = *ctx.tables;
  if (ws.recordLock()) return Locked::AtOnce;
  if (st.failure) return Locked::No;  // an error, not a lock held elsewhere
  auto after = [](bool had) { return had ? Locked::AfterAWait : Locked::No; };
  if (!o.onLongWait && !o.onWaiting && o.maxWait <= 0) return after(REC_LOCK(ctx, 0));
  const double first = o.maxWait > 0 ? std::min(o.reportWaitAfter, o.maxWait) : o.reportWaitAfter;
  const int64_t startUs = ctx.clock->nowUs();
  if (REC_LOCK(ctx, first)) return Locked::AfterAWait;
  if (o.maxWait > 0 && o.maxWait <= first) giveUp(ws, o.maxWait);
  if (o.onLongWait) o.onLongWait(heldRecord(ws) + secondsSoFar(first));
  if (!o.onWaiting) {
    if (REC_LOCK(ctx, o.maxWait > 0 ? o.maxWait - first : 0)) return Locked::AfterAWait;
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
    if (REC_LOCK(ctx, 1)) return Locked::AfterAWait;
  }
}

// An engine error met by the pass: the handler may retry it; an answer of
// Default stops the pass (noted in the state) instead of deciding an item
// on a guess.
template <class Op>
auto orStop(KategoriPassState& st, ErrorHandler& h, Op op) -> std::optional<decltype(op())> {
  for (;;) {
    try {
      return op();
    } catch (const RtError& e) {
      switch (h.decide(e)) {
        case ErrorChoice::Retry:
          continue;
        case ErrorChoice::Default:
          if (!st.failure) st.failure = e;
          return std::nullopt;
        case ErrorChoice::Quit:
          throw;
      }
    }
  }
}

struct ByBytes {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using AnswersByKey = std::unordered_map<std::string, T, ByBytes, std::equal_to<>>;

// A code table consulted through its controlling index: the record number
// from the index, the value from a copy of the table read in bulk, or from
// the record itself when it was added since. forget() lets the copy go.
class CodeTable {
 public:
  CodeTable(KategoriPassState& st, Workspace& ws, int area, std::string_view field)
      : st_(st), errors_(ws.errors()), area_(*ws.area(area)), field_(field) {}

  // The value for `key`, nullopt when no record has it; nothing with the
  // state's failure set when an error stopped the look.
  std::optional<std::optional<std::string>> find(const Value& key) {
    return orStop(st_, errors_, [&]() -> std::optional<std::string> {
      if (!fresh_) {
        copy_.read(*area_.table(), {field_});
        fresh_ = true;
      }
      const auto recno = area_.lookUp(key);
      if (!recno) return std::nullopt;
      if (copy_.holds(*recno)) return copy_.field(*recno, 0).str();
      area_.go(*recno);
      return area_.field(field_).str();
    });
  }
  void forget() { fresh_ = false; }

 private:
  KategoriPassState& st_;
  ErrorHandler& errors_;
  WorkArea& area_;
  std::string_view field_;
  BulkRecords copy_;
  bool fresh_ = false;
};

// PETAKOD's barcodes answered in memory, as a seek on index B would answer
// them were it built on PETAKOD as it is now: the table is read in bulk again
// whenever the copies are let go, and the answers made anew only when its
// bytes changed. Every item without a rule asks, so asking costs no call.
class Assignments {
 public:
  Assignments(KategoriPassState& st, Workspace& ws)
      : st_(st), errors_(ws.errors()), area_(*ws.area(kAssignments)) {}

  // The KODE for a barcode as stored; nothing with the state's failure set
  // when an error stopped the look.
  std::optional<const std::string*> find(std::string_view barcode) {
    if (!fresh_ && !refresh()) return std::nullopt;
    return lookup_.find(barcode);
  }
  void forget() { fresh_ = false; }

 private:
  bool refresh() {
    BulkRecords copy;
    if (!orStop(st_, errors_, [&] {
          copy.read(*area_.table(), {"BARCODE", "KODE"});
          return true;
        }))
      return false;
    fresh_ = true;
    if (built_ && copy.sameAs(copy_)) return true;
    copy_ = std::move(copy);
    const DbfHeader& h = area_.table()->header();
    lookup_ = AssignmentLookup(h.fields[size_t(h.fieldIndex("BARCODE"))].length);
    std::string scratch;
    for (uint32_t r = 1; r <= copy_.count(); ++r)
      lookup_.add(copy_.bytes(r, 0), r, std::string(copy_.text(r, 1, scratch)));
    lookup_.seal();
    built_ = true;
    return true;
  }

  KategoriPassState& st_;
  ErrorHandler& errors_;
  WorkArea& area_;
  BulkRecords copy_;
  AssignmentLookup lookup_{0};
  bool fresh_ = false, built_ = false;
};

// A field of the item under its lock, looked at without making a value of
// it where it is text: the bytes as stored.
class ItemField {
 public:
  ItemField(const WorkArea& area, std::string_view name) : area_(area), name_(name) {
    const DbfHeader& h = area.table()->header();
    const int i = h.fieldIndex(name);
    if (i < 0) {
      throw RtError("Field does not exist: " + upperAscii(name), "read field", area.alias(), false,
                    true);
    }
    field_ = h.fields[size_t(i)];
  }
  std::string_view bytes() const {
    return std::string_view(area_.recordBytes()).substr(field_.offset, field_.length);
  }
  // The text as field(name).str() gives it; another kind of field's text
  // goes through a value and `scratch`.
  std::string_view text(std::string& scratch) const {
    if (field_.type == 'C') return bytes();
    scratch = area_.field(name_).str();
    return scratch;
  }
  Value value() const { return area_.field(name_); }

 private:
  const WorkArea& area_;
  std::string_view name_;
  DbfField field_;
};

// `code` as a character field of `width` keeps it: cut or padded with blanks.
bool storedAs(std::string_view stored, std::string_view code) {
  if (code.size() >= stored.size()) return stored == code.substr(0, stored.size());
  return stored.substr(0, code.size()) == code &&
         stored.find_first_not_of(' ', code.size()) == std::string_view::npos;
}

}  // namespace

void kategoriPass(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  WorkArea& items = *ws.area(kItems);
  const ItemField groupField(items, "M_GROUP"), urtField(items, "M_URT"),
      namaField(items, "M_NAMA"), vendField(items, "M_VEND");
  CodeTable groups(state, ws, kGroups, "G_NAMA");
  Assignments assignments(state, ws);
  AnswersByKey<bool> ruleOfGroup;  // group rule by the group's bytes, while the copies stand
  AnswersByKey<long> counts;       // items by the code they end with
  std::string padded;
  struct AddCounts {
    AnswersByKey<long>& counts;
    KategoriPassState& st;
    ~AddCounts() {
      for (const auto& [code, n] : counts) st.codeCounts[code] += n;
    }
  } addCounts{counts, state};
  auto forget = [&] {
    groups.forget();
    assignments.forget();
    ruleOfGroup.clear();
  };
  const CategoryMatcher& rules = CategoryMatcher::standard();
  std::vector<const ItemRule*> matched;
  std::string urtText, namaText;
  std::vector<uint32_t> ahead;
  std::optional<NtxEntry> last;
  IndexReadHolds& holds = ws.indexReadHolds();
  HeldIndexReads held(ws);
  long served = 0;
  ws.select(kItems);
  for (;;) {
    auto end = orStop(state, ws.errors(), [&] { return items.recnosAfter(last, kAhead, ahead); });
    if (!end || ahead.empty()) return;
    for (uint32_t r : ahead) {
      items.goUnread(r);
      const Locked locked = lockItem(ctx, state);
      if (locked == Locked::AfterAWait || ++served > kFreshFor) {
        forget();
        served = 1;
      }
      if (locked == Locked::No) {
        ws.unlock();
        continue;
      }
      // The strongest source first: an item rule needs no look-up. A
      // group's answer is kept while the copies stand.
      rules.matchItem(namaField.text(namaText), urtField.text(urtText), matched);
      std::string_view code;
      if (!matched.empty()) {
        code = matched.back()->code;
      } else {
        const auto kode = assignments.find(urtField.text(urtText));
        if (!kode) break;
        if (*kode) {
          code = **kode;
        } else {
          const std::string_view group = groupField.bytes();
          auto rule = ruleOfGroup.find(group);
          if (rule == ruleOfGroup.end()) {
            const auto name = groups.find(groupField.value());
            if (!name) break;
            rule = ruleOfGroup.emplace(std::string(group), *name && rules.groupMatches(**name)).first;
          }
          code = rule->second ? kGroupRuleCode : kDefaultCode;
        }
      }
      const std::string_view stored = vendField.bytes();
      const bool changes = !storedAs(stored, code);
      std::string_view result = stored;
      if (changes) {
        padded.assign(code.substr(0, stored.size()));
        padded.resize(stored.size(), ' ');
        result = padded;
        ws.setField("M_VEND", Value(code));
        ++state.written;  // counted before its write: one that fails may have gone through
      }
      auto counted = counts.find(result);
      if (counted == counts.end()) counted = counts.emplace(std::string(result), 0).first;
      ++counted->second;
      ws.unlock();
      ++state.items;
      state.changed += changes;
      if (state.failure) return;
      workTick();  // between items: a quit signal ends the job here, nothing half written
      holds.letGoWhenDue();
    }
    if (state.failure) {
      ws.unlock();
      return;
    }
    last = std::move(*end);
  }
}

}  // namespace pos
