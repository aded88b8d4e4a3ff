/*
 * Owns kMaxAreas work areas in slots 1..kMaxAreas, with slot 0 left empty, and a current area
 * number that most operations act on through cur(). Each public operation runs its body through
 * guarded() with errors_, which is paired with a fallback of the same result type (nothing, 0,
 * false or an empty Value). Errors pass first through NotingErrors, which adds the caller's note
 * and reports the answer to the watch, then through ReleasingErrors, which lets go of held index
 * reads, and only then reach the program's handler. The constructor registers an exit hook that
 * commits every area; the destructor removes it before closing the areas.
 */
#include "platform/table/workspace.h"

#include "platform/table/record_names.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"

namespace pos {

namespace {

// Strips spaces only, not tabs: "  ab " gives "ab", and all-space text gives an empty view.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Fallback for operations that return nothing.
auto nothing = [] {};

// Every operation below has a default result, so whatever fails inside it
// may take that default.
template <class Op>
auto defaultable(Op op) {
  // Returns exactly what op returns. It marks any RtError as defaultable and rethrows the same
  // object, so its other fields reach the handler unchanged. Operations not wrapped here (select,
  // use, field, append, verifyIndexes, eval) keep whatever flags their errors were built with.
  return [op]() -> decltype(op()) {
    try {
      return op();
    } catch (RtError& e) {
      e.canDefault = true;
      throw;
    }
  };
}

}  // namespace

// releasingErrors_ needs indexReads_, and errors_ wraps releasingErrors_. The header declares them
// in that order, so each is built before it is used.
Workspace::Workspace(FileSystem& fs, Settings& settings, ErrorHandler& errors, Clock& clock)
    : fs_(fs),
      settings_(settings),
      releasingErrors_(errors, indexReads_),
      errors_(releasingErrors_),
      clock_(clock) {
  // 251 slots, so an area number indexes areas_ directly.
  areas_.resize(kMaxAreas + 1);
  for (int i = 1; i <= kMaxAreas; ++i) areas_[i] = std::make_unique<WorkArea>(*this, i);
  // A program ended by a signal or an error still writes what it changed.
  exitHook_ = addExitHook([this] {
    for (int i = 1; i <= kMaxAreas; ++i) {
      try {
        areas_[i]->commit(false);
      } catch (...) {
      }
    }
  });
}

Workspace::~Workspace() {
  // Removed first so the hook cannot run over areas that are being closed or destroyed.
  removeExitHook(exitHook_);
  for (int i = 1; i <= kMaxAreas; ++i) {
    try {
      areas_[i]->close();
    } catch (...) {
    }
  }
}

// Works on a copy, so the caller's error is untouched. The note is added after a newline only when
// it is non-empty, and the watch sees the noted error together with the choice that was made.
ErrorChoice Workspace::NotingErrors::decide(const RtError& e) {
  std::string line = note ? note(e) : std::string();
  RtError noted = e;
  if (!line.empty()) noted.description += "\n" + line;
  const ErrorChoice choice = to.decide(noted);
  if (watch) watch(noted, choice);
  return choice;
}

// current_ starts at 1, and select only stores numbers from 1 to kMaxAreas, so the slot is always
// filled.
WorkArea& Workspace::cur() const { return *areas_[current_]; }

// nullptr for 0, for negatives and above kMaxAreas.
WorkArea* Workspace::area(int n) const {
  return (n >= 1 && n <= kMaxAreas) ? areas_[n].get() : nullptr;
}

// --- selection

void Workspace::select(int n) {
  guarded(
      errors_,
      [&] {
        // 0 takes the lowest area with no table open. When all 250 are in use, the result is an
        // error.
        if (n == 0) {
          for (int i = 1; i <= kMaxAreas; ++i) {
            if (!areas_[i]->used()) {
              current_ = i;
              return;
            }
          }
          throw RtError("No free work area", "select", {}, false, true);
        }
        // For example, 251 gives "Work area out of range: 251".
        if (n < 0 || n > kMaxAreas) {
          throw RtError("Work area out of range: " + std::to_string(n), "select", {}, false, true);
        }
        current_ = n;
      },
      nothing);
}

void Workspace::select(std::string_view aliasOrNumber) {
  std::string_view s = trimmed(aliasOrNumber);
  // Digit-only text is taken as a number, so "0007" selects 7 and "0" selects the lowest free
  // area. More than four digits becomes -1, so stoi cannot overflow and the range error follows.
  if (!s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos) {
    select(s.size() > 4 ? -1 : std::stoi(std::string(s)));
    return;
  }
  guarded(
      errors_,
      [&] {
        // Text that is empty after trimming finds no area, so it is reported as a missing alias.
        int n = areaOf(s);
        if (n == 0) throw RtError("Alias does not exist", "select", std::string(s), true);
        current_ = n;
      },
      nothing);
}

// Areas with no table open are skipped, even if they still hold an alias. The first match wins.
int Workspace::areaOf(std::string_view alias) const {
  std::string_view a = trimmed(alias);
  if (a.empty()) return 0;
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i]->used() && equalsNoCase(areas_[i]->alias(), a)) return i;
  }
  return 0;
}

// --- opening and closing

void Workspace::use(std::string_view name, std::optional<OpenMode> mode, bool readOnly) {
  guarded(
      errors_,
      [&] {
        WorkArea& a = cur();
        // The area is closed before the open, so a refused open leaves it empty. The flag is
        // cleared here and set only when open returns false.
        a.close();
        netErr_ = false;
        bool exclusive = mode.value_or(settings_.defaultOpenMode) == OpenMode::Exclusive;
        if (!a.open(name, exclusive, readOnly || settings_.readOnlyTables)) netErr_ = true;
      },
      nothing);
}

bool Workspace::used() const { return cur().used(); }
bool Workspace::anyUsed() const {
  for (int i = 1; i <= kMaxAreas; ++i)
    if (areas_[i]->used()) return true;
  return false;
}
std::string Workspace::alias() const { return cur().alias(); }

void Workspace::close() {
  guarded(errors_, defaultable([&] { cur().close(); }), nothing);
}

void Workspace::closeAll() {
  // Each area is guarded on its own, so an error answered for one area still lets the rest be
  // closed.
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i]->used()) guarded(errors_, defaultable([&] { areas_[i]->close(); }), nothing);
  }
}

void Workspace::commit() {
  guarded(errors_, defaultable([&] { cur().commit(true); }), nothing);
}

void Workspace::commitAll() {
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i]->used()) guarded(errors_, defaultable([&] { areas_[i]->commit(true); }), nothing);
  }
}

// --- indexes

void Workspace::clearIndexes() {
  guarded(errors_, defaultable([&] { cur().clearIndexes(); }), nothing);
}

void Workspace::addIndex(std::string_view name) {
  guarded(errors_, defaultable([&] { cur().addIndex(name); }), nothing);
}

void Workspace::setOrder(int n) {
  guarded(errors_, defaultable([&] { cur().setOrder(n); }), nothing);
}

int Workspace::order() const { return cur().order(); }

int Workspace::orderOnKey(std::string_view expression) const {
  const auto bare = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  };
  WorkArea& a = cur();
  for (size_t i = 0; i < a.indexCount(); ++i)
    if (equalsNoCase(bare(a.index(i).ntx().expression()), bare(expression))) return int(i) + 1;
  return 0;
}

void Workspace::createIndex(std::string_view name, std::string_view expr, bool replaceOtherKey) {
  guarded(errors_, defaultable([&] { cur().createIndex(name, expr, replaceOtherKey); }), nothing);
}

// --- navigation

void Workspace::goTop() {
  guarded(errors_, defaultable([&] { cur().goTop(); }), nothing);
}

void Workspace::goBottom() {
  guarded(errors_, defaultable([&] { cur().goBottom(); }), nothing);
}

void Workspace::skip(long n) {
  guarded(errors_, defaultable([&] { cur().skip(n); }), nothing);
}

void Workspace::go(uint32_t recno) {
  guarded(errors_, defaultable([&] { cur().go(recno); }), nothing);
}

bool Workspace::eof() const { return cur().eof(); }
bool Workspace::bof() const { return cur().bof(); }
uint32_t Workspace::recno() const { return cur().recno(); }

uint32_t Workspace::recCount() {
  return guarded(errors_, defaultable([&] { return cur().recCount(); }),
                 [] { return uint32_t{0}; });
}

bool Workspace::seek(const Value& key) {
  return guarded(errors_, defaultable([&] { return cur().seek(key); }), [] { return false; });
}

bool Workspace::found() const { return cur().found(); }

void Workspace::setFilter(std::string_view condition) {
  guarded(errors_, defaultable([&] { cur().setFilter(condition); }), nothing);
}

std::string Workspace::filter() const { return cur().filter(); }

// --- fields

std::vector<FieldInfo> Workspace::fields() const { return cur().fieldInfos(); }

Value Workspace::field(std::string_view name) const {
  return guarded(
      errors_,
      [&] {
        // Only the first "->" splits the name: "CUST -> NAME" reads field "NAME" of alias "CUST"
        // from its area without changing the current area.
        size_t arrow = name.find("->");
        if (arrow == std::string_view::npos) return cur().field(name);
        std::string alias(trimmed(name.substr(0, arrow)));
        int n = areaOf(alias);
        if (n == 0) throw RtError("Alias does not exist", "read field", alias, true, true);
        return areas_[n]->field(trimmed(name.substr(arrow + 2)));
      },
      [] { return Value(); });
}

void Workspace::setField(std::string_view name, const Value& v) {
  guarded(errors_, defaultable([&] { cur().setField(name, v); }), nothing);
}

bool Workspace::deleted() const { return cur().deleted(); }

void Workspace::deleteRecord() {
  guarded(errors_, defaultable([&] { cur().setDeleted(true); }), nothing);
}

void Workspace::recall() {
  guarded(errors_, defaultable([&] { cur().setDeleted(false); }), nothing);
}

// --- locks

bool Workspace::recordLock() {
  return guarded(errors_, defaultable([&] { return cur().recordLock(); }), [] { return false; });
}

bool Workspace::fileLock() {
  return guarded(errors_, defaultable([&] { return cur().fileLock(); }), [] { return false; });
}

bool Workspace::append() {
  return guarded(
      errors_,
      [&] {
        // The flag is cleared before every append and set again only when the new record cannot be
        // locked.
        netErr_ = false;
        bool locked = cur().append();
        if (!locked) netErr_ = true;
        return locked;
      },
      [] { return false; });
}

void Workspace::unlock() {
  guarded(errors_, defaultable([&] { cur().unlock(); }), nothing);
}

void Workspace::unlockAll() {
  for (int i = 1; i <= kMaxAreas; ++i) {
    if (areas_[i]->used()) guarded(errors_, defaultable([&] { areas_[i]->unlock(); }), nothing);
  }
}

void Workspace::verifyIndexes() {
  guarded(errors_, [&] { cur().verifyIndexes(); }, nothing);
}

Value Workspace::eval(std::string_view expression) {
  return guarded(
      errors_,
      [&] {
        Expression e = Expression::parse(expression);
        // Names in the expression resolve against the current area's record bytes as they are at
        // the moment of the call.
        RecordNames names(cur(), cur().recordBytes().data());
        return e.eval(names);
      },
      [] { return Value(); });
}

}  // namespace pos
