// Table care: the findings of the folder's examination, one line each with
// what to do, and the rebuild of a chosen index, or of all, with CREA_NTX.
#include <algorithm>
#include <string>
#include <vector>

#include "programs/toko/toko_care_texts.h"
#include "programs/toko/toko_console.h"
#include "programs/toko/toko_tables_held.h"
#include "posconsole.h"

namespace pos {

namespace {

std::string fit(const std::string& s, size_t width) {
  return s.size() <= width ? s + std::string(width - s.size(), ' ') : s.substr(0, width);
}

std::string baseName(const std::string& file) { return file.substr(0, file.size() - 4); }

}  // namespace

void tokoTableCare(Context& ctx) {
  auto call = [&](const char* routine, const Args& args) {
    return guarded(*ctx.errors, [&] { return ctx.routines->call(ctx, routine, args); },
                   [] { return Value(); });
  };
  Screen& scr = *ctx.screen;
  int choice = 1;
  for (;;) {
    // Our own shared opens would meet CREA_NTX's exclusive one.
    ctx.tables->closeAll();
    const FolderExamination exam = guarded(*ctx.errors, [&] { return examineFolder(*ctx.fs, "."); },
                                           [] { return FolderExamination(); });
    call("WOPEN", {Value(1.0), Value(1.0), Value(22.0), Value(78.0)});
    drawTokoPanel(scr, 1, 1, 22, 78, 30, " Perawatan File ");
    const std::string summary = std::to_string(exam.tables.size()) + " file, " +
                                std::to_string(exam.indexes.size()) + " index: " +
                                (exam.sound() ? "semua baik" : std::to_string(exam.findings.size()) + " temuan");
    scr.say(2, 3, summary);
    int row = 3;
    for (size_t i = 0; i < exam.findings.size() && row < 11; ++i) {
      const CareFinding& f = exam.findings[i];
      scr.say(row++, 3, fit(f.file + ": " + careFaultText(f.fault), 74));
      if (!f.remedy.empty() && row < 11) scr.say(row++, 5, fit(careRemedyText(f.remedy), 72));
    }
    scr.say(12, 3, "Bangun ulang index (Enter), Esc kembali:");
    LightBarMenu menu(ctx);
    std::vector<const FolderIndex*> targets;
    menu.prompt(13, 3, " Semua index  ");
    targets.push_back(nullptr);
    int n = 1;
    for (const auto& ix : exam.indexes) {
      if (ix.table.empty() || n >= 27) continue;
      menu.prompt(13 + n % 9, 3 + n / 9 * 25, fit(" " + ix.file + " (" + ix.table + ")", 23));
      targets.push_back(&ix);
      ++n;
    }
    choice = menu.run(choice);
    if (choice == 0) {
      call("WCLOSE", {});
      return;
    }
    auto rebuild = [&](const FolderIndex& ix) {
      call("CREA_NTX", {Value(ix.table), Value(ix.expression), Value(baseName(ix.file))});
      // The rebuild leaves its table marked; the suite's next open clears the
      // mark, and so does the care, which opens nothing afterwards.
      call("KUNCI", {Value(ix.table + ".dbf"), Value(false)});
    };
    std::vector<const FolderIndex*> chosen;
    if (targets[size_t(choice - 1)]) {
      chosen.push_back(targets[size_t(choice - 1)]);
    } else {
      for (const auto& ix : exam.indexes)
        if (!ix.table.empty()) chosen.push_back(&ix);
    }
    // A table another console keeps open is named at once; the rebuild
    // would try it for seconds before saying it is in use.
    std::vector<std::string> tables;
    for (const FolderIndex* ix : chosen)
      if (std::find(tables.begin(), tables.end(), ix->table) == tables.end()) tables.push_back(ix->table);
    const std::vector<std::string> held = tokoTablesHeld(ctx, tables);
    if (!held.empty()) call("MESS", {Value(tablesHeldMessage(held))});
    for (const FolderIndex* ix : chosen)
      if (std::find(held.begin(), held.end(), ix->table + ".dbf") == held.end()) rebuild(*ix);
    call("WCLOSE", {});
  }
}

}  // namespace pos
