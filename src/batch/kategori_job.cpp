#include "batch/kategori_job.h"

#include "console/key_prompt.h"
#include "console/message_box.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "shop/index_keys.h"
#include "tables/table_routines.h"

namespace pos {

namespace {

constexpr double kOpenWait = 5;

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

std::optional<KategoriRefusal> openKategoriTables(Context& ctx) {
  Workspace& ws = *ctx.tables;
  ctx.settings.defaultOpenMode = OpenMode::Shared;
  ws.select(1);
  if (!NET_USE(ctx, "MASTPOS", false, kOpenWait))
    return KategoriRefusal{kMasterBarangInUse, "MASTPOS"};
  ws.clearIndexes();
  ws.addIndex("MASTPOS1");

  ws.select(2);
  if (!NET_USE(ctx, "PETAKOD", false, kOpenWait))
    return KategoriRefusal{kMasterFileInUse, "PETAKOD"};
  ws.createIndex("B", "BARCODE");
  ws.clearIndexes();
  ws.addIndex("B");

  ws.select(3);
  if (!NET_USE(ctx, "GROUP", false, kOpenWait)) return KategoriRefusal{kMasterBarangInUse, "GROUP"};
  ws.clearIndexes();
  ws.addIndex("GROUP");

  // Damage found half-way through the passes would leave items with
  // provisional codes: the indexes the passes walk are read once before.
  ws.select(1);
  ws.verifyIndexes();
  ws.select(3);
  ws.verifyIndexes();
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

  if (auto no = openKategoriTables(ctx)) return refused(ctx, options, no->message, no->table);

  if (!options.unattended) waitKeyPrompt(ctx);

  KategoriOutcome out;
  presentNow(ctx);  // the start key's echo stays in view during the passes
  KategoriPassState state(options);
  ws.setErrorNote([&] { return kategoriStoppedNote(state.reached); });
  struct NoteOff {
    Workspace& ws;
    ~NoteOff() { ws.setErrorNote({}); }
  } noteOff{ws};
  try {
    kategoriPassOne(ctx, state);
    kategoriPassTwo(ctx, state);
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
         " items already have a provisional code; run kategori again once the cause is mended "
         "(a damaged index: rebuild it with dbftool index) to finish them.";
}

void MAIN(Context& ctx) { runKategori(ctx, {}); }

}  // namespace pos
