#pragma once
// The category job: recomputes M_VEND of every item of MASTPOS from the
// default, the group name (GROUP), the barcode assignment (PETAKOD, index B
// rebuilt at every start) and the item rules, each write under its own
// record lock, while other workstations keep working on the same tables.
#include <map>
#include <string>

#include "platform/runtime/context.h"

namespace pos {

inline constexpr char kMasterBarangInUse[] = "Master barang in used, please retry later...";
inline constexpr char kMasterFileInUse[] = "Master file in used, please retry later...";
inline constexpr char kCompletionLine[] = "Ganti kategori selesai..!, enter";

struct KategoriOptions {
  // No key waits and no message box: a table in use is only reported back.
  bool unattended = false;
};

struct KategoriOutcome {
  bool completed = false;
  std::string inUseMessage;                // the message of a table that could not be opened
  std::map<std::string, long> codeCounts;  // items per resulting code, when completed
};

// The whole job; leaves the tables open (the program's end closes them).
// Errors of the engine (missing or damaged tables) go to ctx's error handler.
KategoriOutcome runKategori(Context& ctx, const KategoriOptions& options);

// The line added to an error that stops the passes once items were written.
std::string kategoriStoppedNote(long itemsWritten);

// The entry routine: the interactive job.
void MAIN(Context& ctx);

// The two passes over the open tables (areas 1 MASTPOS, 2 PETAKOD, 3 GROUP).
// Pass one counts the items it has written into *itemsWritten when given.
void kategoriPassOne(Context& ctx, long* itemsWritten = nullptr);
void kategoriPassTwo(Context& ctx, std::map<std::string, long>& codeCounts);

}  // namespace pos
