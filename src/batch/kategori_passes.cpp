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
#include <string_view>
#include <unordered_map>
#include <vector>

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
// Items of a batch to change at most: enough that their locked writes
// outlast the pause after a hold of the index locks.
constexpr size_t kBatch = 4096;
// Index entries read in one operation of the walk.
constexpr size_t kAhead = 256;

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
  Workspace& ws = *ctx.tables;
  if (ws.recordLock()) return true;  // the usual case: no wait to time
  const int64_t startUs = ctx.clock->nowUs();
  if (REC_LOCK(ctx, first)) return true;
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

void keepOldCode(KategoriPassState& st, uint32_t recno, std::string_view code) {
  if (st.width == 0) st.width = std::max<size_t>(code.size(), 1);
  const size_t at = size_t(recno) * st.width;
  if (st.oldCodes.size() < at + st.width) st.oldCodes.resize(at + st.width, '\0');
  char* to = st.oldCodes.data() + at;
  std::fill_n(to, st.width, '\0');
  std::copy_n(code.data(), std::min(code.size(), st.width), to);
}

// A code table consulted through its index: the record number from the
// index pages (cached while the index lock is held and the index is
// unchanged), the value from a copy read at the start of the pass, or from
// the record itself when it was added since.
// Damage found on the way goes to the error handler, as for any other
// table operation (not found, when it lets the job go on).
class CodeLookup {
 public:
  CodeLookup(Workspace& ws, int area, std::string_view field)
      : errors_(ws.errors()), area_(*ws.area(area)), field_(field) {
    copy_.read(*area_.table(), {field_});
  }
  std::optional<Value> find(const Value& key) {
    return guarded(
        errors_,
        [&]() -> std::optional<Value> {
          const auto recno = area_.lookUp(key);
          if (!recno) return std::nullopt;
          if (copy_.holds(*recno)) return copy_.field(*recno, 0);
          area_.go(*recno);
          return area_.field(field_);
        },
        [] { return std::optional<Value>(); });
  }

 private:
  ErrorHandler& errors_;
  WorkArea& area_;
  std::string_view field_;
  BulkRecords copy_;
};

// A field of the item being changed, looked at without making a value of
// it: the bytes as stored, and as text (another kind of field's text goes
// through a value and `scratch`, as field(name).str() would).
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
  std::string_view text(std::string& scratch) const {
    if (field_.type == 'C') return bytes();
    scratch = area_.field(name_).str();
    return scratch;
  }
  Value value() const { return area_.field(name_); }
  size_t width() const { return field_.length; }

 private:
  const WorkArea& area_;
  std::string_view name_;
  DbfField field_;
};

// Answers of one batch by the bytes of the key they were found for: in a
// batch the indexes say the same of the same key.
template <class T>
class BatchAnswers {
 public:
  template <class Find>
  T& get(std::string_view key, Find find) {
    auto it = known_.find(key);
    if (it == known_.end()) it = known_.emplace(std::string(key), find()).first;
    return it->second;
  }
  void clear() { known_.clear(); }
  template <class Each>
  void forEach(Each each) const {
    for (const auto& [key, value] : known_) each(key, value);
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, T, Hash, std::equal_to<>> known_;
};

// Walks the items in MASTPOS1 order a batch at a time. `decide` looks at
// each item on the copy, the entries read a few hundred at a time while the
// index locks are held, and returns what an item that needs a change takes
// to its lock; `change` then takes those items one by one, the walk
// standing still and no index read, the index locks let go; `endBatch`
// follows. A batch ends when enough items wait for a change or when the
// index locks have been held their time. The walk ends when, after a batch,
// no entry follows the last one decided: one added after it meanwhile is met.
// A look into a large table between the calls of a change costs far more
// than the same look in a loop without calls, so a change looks only at its
// Pending and the record, and the bookkeeping that reaches into tables by
// record number waits for `endBatch`.
template <class Pending, class Decide, class Change, class End>
void walkInBatches(Workspace& ws, Decide decide, Change change, End endBatch) {
  WorkArea& area = *ws.area(kItems);
  IndexReadHolds& holds = ws.indexReadHolds();
  std::vector<uint32_t> ahead;
  std::vector<Pending> batch;
  std::optional<NtxEntry> last;
  ws.select(kItems);
  for (;;) {
    size_t visited = 0;
    bool more;
    do {
      // Damage goes to the error handler; letting the job go on ends the walk.
      std::optional<NtxEntry> end = guarded(
          ws.errors(), [&] { return area.recnosAfter(last, kAhead, ahead); },
          [&] {
            ahead.clear();
            return std::optional<NtxEntry>();
          });
      for (uint32_t r : ahead) {
        if (std::optional<Pending> p = decide(r)) batch.push_back(std::move(*p));
        workTick();  // between items: a quit signal ends the job here, nothing half written
      }
      visited += ahead.size();
      if (end) last = std::move(end);
      more = ahead.size() == kAhead;
    } while (more && batch.size() < kBatch && !holds.letGoWhenDue());
    if (visited == 0) break;
    holds.releaseAll();  // the batch's writes are the pause a writer of the indexes gets in by
    for (const Pending& p : batch) {
      area.goUnread(p.recno);
      change(p);
      workTick();
      holds.letGoWhenDue();
    }
    batch.clear();
    endBatch();
  }
}

// Fixed-width texts of a batch, one after another: a field's bytes kept for
// a change, or a change's outcome.
class BatchTexts {
 public:
  explicit BatchTexts(size_t width) : width_(width) {}
  uint32_t add(std::string_view t) {
    const size_t at = bytes_.size();
    bytes_.append(t.substr(0, width_));
    bytes_.resize(at + width_, ' ');
    return uint32_t(at / width_);
  }
  std::string_view operator[](uint32_t i) const {
    return std::string_view(bytes_).substr(size_t(i) * width_, width_);
  }
  void clear() { bytes_.clear(); }

 private:
  size_t width_;
  std::string bytes_;
};

// Pass 1: the group rule's code when the item's group is one the rule
// names, else the default.
bool groupRuleHolds(CodeLookup& groups, const Value& group) {
  const auto name = groups.find(group);
  return name && CategoryMatcher::standard().groupMatches(name->str());
}

std::string_view passOneCode(bool groupRule) { return groupRule ? kGroupRuleCode : kDefaultCode; }

// Pass 2: every item rule that holds, in order: the last one that holds
// gives the code; without one, the barcode's assignment (`assignment()`
// looks it up); without either the code stays. The result views the
// rule's code, the assignment or `code`.
template <class Assignment>
std::string_view passTwoCode(Assignment assignment, std::vector<const ItemRule*>& matched,
                             std::string_view code, std::string_view barcode,
                             std::string_view name) {
  // The barcode as stored, trailing blanks included; the seek cuts it to the key length.
  CategoryMatcher::standard().matchItem(name, barcode, matched);
  if (!matched.empty()) return matched.back()->code;
  if (const std::optional<Value>& kode = assignment()) return kode->str();
  return code;
}

}  // namespace

void kategoriPassOne(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  enum { kGroup, kVend };
  BulkRecords items;
  items.read(*ws.area(kItems)->table(), {"M_GROUP", "M_VEND"});
  CodeLookup groups(ws, kGroups, "G_NAMA");
  BatchAnswers<bool> ruleOfGroup;
  std::string scratch;
  const ItemField groupField(*ws.area(kItems), "M_GROUP"), vendField(*ws.area(kItems), "M_VEND");
  // `groupRule`: what the copy's group (`copied`) gave, unless the item was
  // added since.
  struct Pending {
    uint32_t recno;
    std::optional<bool> groupRule;
    uint32_t copied;
  };
  BatchTexts copiedGroups(groupField.width());
  // The code each changed item had as its lock read it.
  std::vector<std::pair<uint32_t, std::string>> oldCodes;
  HeldIndexReads held(ws);
  walkInBatches<Pending>(
      ws,
      [&](uint32_t r) -> std::optional<Pending> {
        if (!items.holds(r)) return Pending{r, std::nullopt, 0};
        const std::string_view group = items.bytes(r, kGroup);
        const bool rule = ruleOfGroup.get(
            group, [&] { return groupRuleHolds(groups, items.field(r, kGroup)); });
        if (!items.sameText(r, kVend, passOneCode(rule)))
          return Pending{r, rule, copiedGroups.add(group)};
        ++state.reached;
        keepOldCode(state, r, items.text(r, kVend, scratch));
        return std::nullopt;
      },
      [&](const Pending& p) {
        ++state.reached;  // counted before its write: one that fails may have gone through
        const bool locked = lockItem(ctx, state.options);
        oldCodes.emplace_back(p.recno, vendField.text(scratch));
        if (locked) {
          const bool asCopied = p.groupRule && copiedGroups[p.copied] == groupField.bytes();
          ws.setField("M_VEND", Value(passOneCode(
                                    asCopied ? *p.groupRule
                                             : groupRuleHolds(groups, groupField.value()))));
        }
        ws.unlock();
      },
      [&] {
        for (const auto& [recno, code] : oldCodes) keepOldCode(state, recno, code);
        oldCodes.clear();
        copiedGroups.clear();
        ruleOfGroup.clear();
      });
}

void kategoriPassTwo(Context& ctx, KategoriPassState& state) {
  Workspace& ws = *ctx.tables;
  enum { kUrt, kNama, kVend };
  std::vector<const ItemRule*> matched;
  BulkRecords items;
  items.read(*ws.area(kItems)->table(), {"M_URT", "M_NAMA", "M_VEND"});
  CodeLookup assignments(ws, kAssignments, "KODE");
  BatchAnswers<long> counts;  // by code, added to the state's at the end
  auto count = [&](uint32_t r, std::string_view code) {
    ++counts.get(code, [] { return 0L; });
    ++state.items;
    if (storedCode(state, r) != code.substr(0, state.width)) ++state.changed;
  };
  std::string name, barcode, vend;
  const WorkArea& area = *ws.area(kItems);
  const ItemField urtField(area, "M_URT"), namaField(area, "M_NAMA"), vendField(area, "M_VEND");
  // What the copy's name and barcode (`copied`) gave: the last rule that
  // holds, and the barcode's assignment when it was looked up. Not for an
  // item added since the copy was made.
  struct Pending {
    uint32_t recno;
    bool fromCopy;
    const ItemRule* rule;
    std::optional<std::optional<Value>> kode;
    uint32_t copied;
  };
  BatchTexts copiedUrts(urtField.width()), copiedNames(namaField.width());
  // The code each changed item ended with, counted after the batch.
  std::vector<std::pair<uint32_t, std::string>> written;
  HeldIndexReads held(ws);
  walkInBatches<Pending>(
      ws,
      [&](uint32_t r) -> std::optional<Pending> {
        if (!items.holds(r)) return Pending{r, false, nullptr, std::nullopt, 0};
        std::optional<std::optional<Value>> kode;
        const std::string_view stored = items.text(r, kVend, vend);
        const std::string_view code = passTwoCode(
            [&]() -> const std::optional<Value>& {
              return *(kode = assignments.find(items.field(r, kUrt)));
            },
            matched, stored, items.text(r, kUrt, barcode), items.text(r, kNama, name));
        if (!items.sameText(r, kVend, code)) {
          copiedNames.add(items.bytes(r, kNama));
          return Pending{r, true, matched.empty() ? nullptr : matched.back(), std::move(kode),
                         copiedUrts.add(items.bytes(r, kUrt))};
        }
        count(r, stored);
        return std::nullopt;
      },
      [&](const Pending& p) {
        if (lockItem(ctx, state.options)) {
          // The rules decide on the name and the barcode alone: on the
          // copy's, their answer stands.
          const bool asCopied = p.fromCopy && copiedUrts[p.copied] == urtField.bytes() &&
                                copiedNames[p.copied] == namaField.bytes();
          std::optional<Value> fresh;
          auto assignment = [&]() -> const std::optional<Value>& {
            if (asCopied && p.kode) return *p.kode;
            return fresh = assignments.find(urtField.value());
          };
          std::string_view code;
          if (!asCopied)
            code = passTwoCode(assignment, matched, vendField.text(vend), urtField.text(barcode),
                               namaField.text(name));
          else if (p.rule)
            code = p.rule->code;
          else if (const std::optional<Value>& kode = assignment())
            code = kode->str();
          else
            code = vendField.text(vend);
          ws.setField("M_VEND", Value(std::string(code)));
        }
        written.emplace_back(p.recno, vendField.text(vend));
        ws.unlock();
      },
      [&] {
        for (const auto& [recno, code] : written) count(recno, code);
        written.clear();
        copiedUrts.clear();
        copiedNames.clear();
      });
  counts.forEach([&](const std::string& code, long n) { state.codeCounts[code] += n; });
}

}  // namespace pos
