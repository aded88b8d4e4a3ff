// The category batch from the menu: kategori's job on this shop under the
// same locks, its counts shown in a message box.
#include <string>
#include <vector>

#include "programs/toko/toko_console.h"
#include "posconsole.h"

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
  std::vector<std::string> lines;
  if (!out.completed) {
    lines.push_back(out.inUseMessage.empty() ? std::string("Ubah kategori tidak selesai") : out.inUseMessage);
    // The error it stopped on, without the note on the items written.
    if (out.failure) lines.push_back(out.failure->description.substr(0, out.failure->description.find('\n')));
  } else {
    lines.push_back(std::to_string(out.changed) + " of " + std::to_string(out.items) + " items changed");
    std::string row;
    for (const auto& [code, count] : out.codeCounts) {
      const std::string one = code + " " + std::to_string(count);
      if (row.size() + one.size() + 3 > 56 && lines.size() < 12) {
        lines.push_back(row);
        row.clear();
      }
      row += (row.empty() ? "" : "   ") + one;
    }
    if (!row.empty()) lines.push_back(row);
  }
  // A box of its own: MESS writes its texts over each other on one row.
  const int top = 6, bottom = top + int(lines.size()) + 3;
  call("WOPEN", {Value(double(top)), Value(8.0), Value(double(bottom)), Value(71.0)});
  Screen& scr = *ctx.screen;
  drawTokoPanel(scr, top, 8, bottom, 71, 30, " Ubah Kategori ");
  for (size_t i = 0; i < lines.size(); ++i) scr.say(top + 1 + int(i), 11, lines[i].substr(0, 58));
  scr.say(bottom - 1, 11, "Tekan sembarang tombol...");
  ctx.keys->wait();
  call("WCLOSE", {});
}

}  // namespace pos
