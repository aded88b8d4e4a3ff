// The category batch from the menu: kategori's job on this shop under the
// same locks, its counts shown as a table with a bar per code.
#include <algorithm>
#include <cstdio>
#include <map>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_lock_wait.h"
#include "posconsole.h"

namespace pos {

namespace {

constexpr int kBarWidth = 11;
constexpr size_t kRowsShown = 15;

// "9001     22 ████░░░░░░░   7%": the bar against the largest count, so a
// small code still shows; the share of all items in figures beside it.
std::string shareCell(const std::string& code, long count, long largest, long total) {
  const int filled = largest > 0 ? int((count * kBarWidth + largest - 1) / largest) : 0;
  std::string bar(size_t(filled), '\xDB');
  bar.resize(kBarWidth, '\xB0');
  char cell[64];
  std::snprintf(cell, sizeof cell, "%-4.4s %6ld %s %3ld%%", code.c_str(), count, bar.c_str(),
                total > 0 ? (count * 100 + total / 2) / total : 0L);
  return cell;
}

}  // namespace

std::vector<std::string> codeShareRows(const std::map<std::string, long>& counts) {
  long largest = 0, total = 0;
  for (const auto& [code, n] : counts) {
    largest = std::max(largest, n);
    total += n;
  }
  std::vector<std::string> cells;
  for (const auto& [code, n] : counts) cells.push_back(shareCell(code, n, largest, total));
  // Two columns, down the first, then the second.
  const size_t rows = std::min(kRowsShown, (cells.size() + 1) / 2);
  std::vector<std::string> out;
  std::string heading = "Kode Barang Bagian";
  heading.resize(4 + 1 + 6 + 1 + kBarWidth + 1 + 4, ' ');
  out.push_back(cells.size() > 1 ? heading + "  Kode Barang Bagian" : heading);
  for (size_t r = 0; r < rows; ++r) {
    std::string line = cells[r];
    if (r + rows < cells.size()) line += "  " + cells[r + rows];
    out.push_back(line);
  }
  if (cells.size() > 2 * rows)
    out.push_back("... dan " + std::to_string(cells.size() - 2 * rows) + " kode lain");
  return out;
}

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
  // The job starts as kategori does, on an empty screen with no layers: the
  // layer pushed here is counted again so that closing it gives the menu back.
  const Value layers = ctx.vars.get("NO_LYR");
  // The job waits for a record as long as it takes; the bottom row says so,
  // through the job's own notice alone.
  TokoWaitRow waitRow(ctx);
  struct Quiet {
    Context& ctx;
    std::function<void(const LockWait&)> kept = std::exchange(ctx.onLockWait, nullptr);
    ~Quiet() { ctx.onLockWait = std::move(kept); }
  } quiet{ctx};
  options.reportWaitAfter = 0.5;
  options.onWaiting = [&](const std::string& message) {
    if (message.empty()) return waitRow.clear();
    waitRow.show("barang " + trimmed(ctx.tables->field("M_SKU").strOr("")));
  };
  const KategoriOutcome out = guarded(*ctx.errors, [&] { return runKategori(ctx, options); },
                                      [] { return KategoriOutcome(); });
  ctx.vars.assign("NO_LYR", layers);
  call("WCLOSE", {});
  ctx.tables->closeAll();
  std::vector<std::string> lines;
  if (!out.completed) {
    lines.push_back(out.inUseMessage.empty() ? std::string("Ubah kategori tidak selesai") : out.inUseMessage);
    // The error it stopped on, without the note on the items written.
    if (out.failure) lines.push_back(out.failure->description.substr(0, out.failure->description.find('\n')));
  } else {
    lines.push_back(std::to_string(out.changed) + " dari " + std::to_string(out.items) + " barang berubah");
    lines.push_back("");
    for (const std::string& row : codeShareRows(out.codeCounts)) lines.push_back(row);
  }
  // A box of its own: MESS writes its texts over each other on one row.
  const int top = std::max(2, 10 - int(lines.size()) / 2), bottom = top + int(lines.size()) + 3;
  openTokoPanel(ctx, top, bottom);
  Screen& scr = *ctx.screen;
  drawTokoPanel(scr, top, 8, bottom, 71, 30, " Ubah Kategori ");
  for (size_t i = 0; i < lines.size(); ++i) scr.say(top + 1 + int(i), 10, lines[i].substr(0, 60));
  scr.say(bottom - 1, 10, "Tekan sembarang tombol...");
  ctx.keys->wait();
  call("WCLOSE", {});
}

}  // namespace pos
