// The category batch from the menu: kategori's job on this shop under the
// same locks, its counts shown in a message box.
#include <string>

#include "app/toko_console.h"
#include "batch/kategori_job.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"

namespace pos {

void tokoCategoryBatch(Context& ctx) {
  auto call = [&](const char* routine, const Args& args) {
    return guarded(*ctx.errors, [&] { return ctx.routines->call(ctx, routine, args); },
                   [] { return Value(); });
  };
  if (!call("OK", {Value(std::string(" Valid?"))}).logicalOr(false)) return;
  // The job opens its tables in areas 1 to 3 as kategori does.
  ctx.tables->closeAll();
  call("WOPEN", {Value(11.0), Value(20.0), Value(13.0), Value(60.0)});
  ctx.screen->say(12, 24, "Ubah kategori, tunggu sebentar...");
  KategoriOptions options;
  options.unattended = true;
  const KategoriOutcome out = guarded(*ctx.errors, [&] { return runKategori(ctx, options); },
                                      [] { return KategoriOutcome(); });
  call("WCLOSE", {});
  ctx.tables->closeAll();
  Args lines;
  if (!out.completed) {
    lines.push_back(Value(out.inUseMessage.empty() ? std::string("Ubah kategori tidak selesai")
                                                   : out.inUseMessage));
  } else {
    lines.push_back(Value(std::to_string(out.changed) + " of " + std::to_string(out.items) +
                          " items changed"));
    std::string row;
    for (const auto& [code, count] : out.codeCounts) {
      const std::string one = code + " " + std::to_string(count);
      // The box shows three lines: the counts fill the two under the first.
      if (row.size() + one.size() + 3 > 66 && lines.size() < 2) {
        lines.push_back(Value(row));
        row.clear();
      }
      row += (row.empty() ? "" : "   ") + one;
    }
    if (!row.empty()) lines.push_back(Value(row));
  }
  call("MESS", lines);
}

}  // namespace pos
