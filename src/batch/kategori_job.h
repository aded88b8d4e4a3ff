#pragma once
// The category job: recomputes M_VEND of every item of MASTPOS from the
// default, the group name (GROUP), the barcode assignment (PETAKOD, index B
// rebuilt at every start) and the item rules, each write under its own
// record lock, while other workstations keep working on the same tables.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/runtime/context.h"
#include "platform/runtime/error.h"

namespace pos {

class Workspace;

inline constexpr char kMasterBarangInUse[] = "Master barang in used, please retry later...";
inline constexpr char kMasterFileInUse[] = "Master file in used, please retry later...";
inline constexpr char kCompletionLine[] = "Ganti kategori selesai..!, enter";

struct KategoriOptions {
  // No key waits and no message box: a table in use is only reported back.
  bool unattended = false;
  // The job waits for a record lock as long as it takes. A wait that passes
  // reportWaitAfter seconds is told once to onLongWait (which table and
  // record), and the job keeps waiting.
  double reportWaitAfter = 10;
  std::function<void(const std::string& message)> onLongWait = nullptr;
  // Told each second of such a wait past reportWaitAfter, in a text that
  // fits a screen row (the terminal's bottom row); an empty text once it ends.
  std::function<void(const std::string& message)> onWaiting = nullptr;
  // More than 0: a record lock not had within this many seconds ends the run
  // (not completed, lockGivenUp), with what was written so far kept.
  double maxWait = 0;
};

struct KategoriOutcome {
  bool completed = false;
  std::string inUseMessage;                // a table that could not be opened, or the lock given up
  std::string inUseFile;                   // that table's file ("MASTPOS.dbf"), when one was refused
  bool lockGivenUp = false;                // ended by maxWait
  // An error answered Default (or a table the job cannot use): the job
  // stopped without deciding every item, and says so.
  std::optional<RtError> failure;
  std::map<std::string, long> codeCounts;  // items per resulting code, when completed
  long items = 0;                          // items decided
  long changed = 0;                        // of them, items whose code differs from before the run
};

// What the pass keeps while it runs.
struct KategoriPassState {
  explicit KategoriPassState(const KategoriOptions& o) : options(o) {}
  const KategoriOptions& options;
  std::map<std::string, long> codeCounts;
  long items = 0, changed = 0;
  // Items given a new code, for the note when the job is stopped.
  long written = 0;
  // The first error answered Default: the pass stops there.
  std::optional<RtError> failure;
};

// The whole job; leaves the tables open (the program's end closes them).
// Errors of the engine (missing or damaged tables) go to ctx's error handler.
KategoriOutcome runKategori(Context& ctx, const KategoriOptions& options);

// The line added to an error that stops the pass once items were written.
std::string kategoriStoppedNote(long itemsWritten);

// The entry routine: the interactive job.
void MAIN(Context& ctx);

// The job's opening: MASTPOS, PETAKOD and GROUP shared in areas 1 to 3
// with the indexes the pass uses (B built anew), every field the job reads
// or writes checked, and the walked indexes checked, all before any write.
// A table another program holds exclusively gives the message to show and
// the table's name; an error answered Default gives that error.
struct KategoriRefusal {
  const char* message = nullptr;
  const char* table = nullptr;
  std::optional<RtError> failure;
};
std::optional<KategoriRefusal> openKategoriTables(Context& ctx);

// Each table's fields the job relies on, with the kinds it can use; the
// first one missing or of another kind, as an error naming table and field.
std::optional<RtError> kategoriFieldFault(Workspace& ws, int area);

// The pass over the open tables (areas 1 MASTPOS, 2 PETAKOD, 3 GROUP): every
// item locked, decided on the record as read under its lock, written when
// its code changes, released. A lock given up (KategoriOptions::maxWait)
// throws KategoriLockGivenUp; an error answered Default stops it, noted in
// the state's failure.
struct KategoriLockGivenUp {
  std::string message;
};
void kategoriPass(Context& ctx, KategoriPassState& state);

}  // namespace pos
