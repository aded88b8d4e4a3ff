#include "batch/kategori_job.h"

#include <cstring>
#include <functional>
#include <span>

#include "console/key_prompt.h"
#include "console/message_box.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"
#include "platform/table/dbf/dbf_header.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "shop/index_keys.h"
#include "tables/table_routines.h"

namespace pos {

namespace {

constexpr double kOpenWait = 5;
constexpr int kItems = 1, kAssignments = 2, kGroups = 3;

// Gives up the run when a table stays refused: nothing may stay open and no
// item has been touched yet.
KategoriOutcome refused(Context& ctx, const KategoriOptions& options, const char* message,
                        const char* table) {
  ctx.tables->closeAll();
  KategoriOutcome out;
  out.inUseMessage = message;
  out.inUseFile = std::string(table) + ".dbf";
  if (!options.unattended) MESS(ctx, {message});
  return out;
}

}  // namespace

namespace {

struct FieldNeed {
  const char* name;
  const char* kinds;  // field types the job can use
  const char* use;
};
constexpr FieldNeed kItemFields[] = {{"M_GROUP", "CNDL", "the job seeks it in GROUP"},
                                     {"M_URT", "C", "the job reads the barcode from it"},
                                     {"M_NAMA", "C", "the job tests the item rules on it"},
                                     {"M_VEND", "C", "the job writes the category code into it"}};
constexpr FieldNeed kAssignmentFields[] = {{"BARCODE", "C", "index B is built on it"},
                                           {"KODE", "C", "the job reads the category code from it"}};
constexpr FieldNeed kGroupFields[] = {{"G_NAMA", "C", "the job tests the group names on it"}};

const char* kindName(char type) {
  switch (type) {
    case 'C': return "a text";
    case 'N': return "a number";
    case 'D': return "a date";
    case 'L': return "a logical";
    default: return "an unknown kind of";
  }
}

// An error the job cannot go on from: the user may mend the file and retry,
// or quit.
RtError fieldFault(const std::string& table, const FieldNeed& need, const char* what) {
  return RtError(table + ".dbf " + what + " " + need.name + " (" + need.use +
                     "); nothing was changed",
                 "check fields", table + ".dbf", true, false);
}

// The area's fields checked; a fault goes to the error handler (Retry
// checks again; Default is noted by the job's watch on the handler).
void checkFields(Workspace& ws, int area) {
  for (;;) {
    const auto fault = kategoriFieldFault(ws, area);
    if (!fault) return;
    switch (ws.errors().decide(*fault)) {
      case ErrorChoice::Retry: continue;
      case ErrorChoice::Default: return;
      case ErrorChoice::Quit: throw *fault;
    }
  }
}

}  // namespace

std::optional<RtError> kategoriFieldFault(Workspace& ws, int area) {
  const WorkArea* a = ws.area(area);
  if (!a || !a->used()) return std::nullopt;
  std::span<const FieldNeed> needs = area == kItems ? std::span<const FieldNeed>(kItemFields)
                                     : area == kAssignments ? std::span<const FieldNeed>(kAssignmentFields)
                                                            : std::span<const FieldNeed>(kGroupFields);
  const DbfHeader& h = a->table()->header();
  for (const FieldNeed& need : needs) {
    const int i = h.fieldIndex(need.name);
    if (i < 0) return fieldFault(a->alias(), need, "has no field");
    const char type = h.fields[size_t(i)].type;
    if (!std::strchr(need.kinds, type))
      return fieldFault(a->alias(), need, (std::string("holds ") + kindName(type) + " field").c_str());
  }
  return std::nullopt;
}

std::optional<KategoriRefusal> openKategoriTables(Context& ctx) {
  Workspace& ws = *ctx.tables;
  // Whatever was answered Default, the job goes no further than the error.
  std::optional<RtError> failure;
  ws.setErrorWatch([&](const RtError& e, ErrorChoice c) {
    if (c == ErrorChoice::Default && !failure) failure = e;
  });
  struct WatchOff {
    Workspace& ws;
    ~WatchOff() { ws.setErrorWatch({}); }
  } watchOff{ws};
  auto failed = [&]() -> std::optional<KategoriRefusal> {
    if (!failure) return std::nullopt;
    ws.closeAll();
    return KategoriRefusal{nullptr, nullptr, failure};
  };
  // One table: opened shared, its fields checked, its index list set; a
  // refusal by another program, or whatever error was answered Default.
  auto open = [&](int area, const char* table, const char* inUse,
                  const std::function<void()>& setIndexes) -> std::optional<KategoriRefusal> {
    ws.select(area);
    if (!NET_USE(ctx, table, false, kOpenWait) && !failure)
      return KategoriRefusal{inUse, table, std::nullopt};
    if (auto f = failed()) return f;
    checkFields(ws, area);
    if (auto f = failed()) return f;
    setIndexes();
    const WorkArea& a = *ws.area(area);
    if ((!a.used() || a.indexCount() != 1) && !failure)
      failure = RtError(std::string("Cannot open ") + table + ".dbf", "open", table);
    return failed();
  };
  ctx.settings.defaultOpenMode = OpenMode::Shared;
  if (auto r = open(kItems, "MASTPOS", kMasterBarangInUse, [&] {
        ws.clearIndexes();
        ws.addIndex("MASTPOS1");
      }))
    return r;
  if (auto r = open(kAssignments, "PETAKOD", kMasterFileInUse, [&] {
        ws.createIndex("B", "BARCODE");
        ws.clearIndexes();
        ws.addIndex("B");
      }))
    return r;
  if (auto r = open(kGroups, "GROUP", kMasterBarangInUse, [&] {
        ws.clearIndexes();
        ws.addIndex("GROUP");
      }))
    return r;

  // Damage found half-way through the pass would stop the job with only
  // some items decided: the indexes the pass walks are read once before.
  ws.select(kItems);
  ws.verifyIndexes();
  ws.select(kGroups);
  ws.verifyIndexes();
  if (auto f = failed()) return f;
  noteOpenIndexes(ws);
  return std::nullopt;
}

KategoriOutcome runKategori(Context& ctx, const KategoriOptions& options) {
  Workspace& ws = *ctx.tables;
  Screen& screen = *ctx.screen;

  screen.clear();
  screen.setCursor(0, 0);
  ws.closeAll();
  ctx.vars.declarePublic("NO_LYR");
  ctx.vars.assign("NO_LYR", 0);

  if (auto no = openKategoriTables(ctx)) {
    if (no->failure) {
      KategoriOutcome out;
      out.failure = std::move(no->failure);
      return out;
    }
    return refused(ctx, options, no->message, no->table);
  }

  if (!options.unattended) waitKeyPrompt(ctx);

  KategoriOutcome out;
  presentNow(ctx);  // the start key's echo stays in view during the pass
  KategoriPassState state(options);
  ws.setErrorNote([&] { return kategoriStoppedNote(state.written); });
  // An answer of Default anywhere in the pass (a write that failed, say)
  // stops it: the job never ends as if every item were decided.
  ws.setErrorWatch([&](const RtError& e, ErrorChoice c) {
    if (c == ErrorChoice::Default && !state.failure) state.failure = e;
  });
  struct NoteOff {
    Workspace& ws;
    ~NoteOff() {
      ws.setErrorNote({});
      ws.setErrorWatch({});
    }
  } noteOff{ws};
  try {
    kategoriPass(ctx, state);
  } catch (const KategoriLockGivenUp& g) {
    ws.commitAll();  // what was written so far stays
    ws.unlock();
    out.inUseMessage = g.message;
    out.lockGivenUp = true;
    return out;
  }
  out.codeCounts = std::move(state.codeCounts);
  out.items = state.items;
  out.changed = state.changed;
  ws.commitAll();
  if (state.failure) {
    // Not every item was decided: no completion line, no success.
    out.failure = std::move(state.failure);
    return out;
  }

  screen.say(10, 10, kCompletionLine);
  if (!options.unattended) {
    // The last wait shows neither prompt nor key: the completion line stays alone.
    ctx.settings.consoleOutput = false;
    waitKeyPrompt(ctx);
    ctx.settings.consoleOutput = true;
  }
  out.completed = true;
  return out;
}

std::string kategoriStoppedNote(long itemsWritten) {
  if (itemsWritten == 0) return {};
  return std::to_string(itemsWritten) +
         " items were given their new code before the stop, the others keep theirs; run kategori "
         "again once the cause is mended (a damaged index: rebuild it with dbftool index).";
}

void MAIN(Context& ctx) { runKategori(ctx, {}); }

}  // namespace pos
