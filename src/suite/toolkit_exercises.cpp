#include "suite/toolkit_exercises.h"

#include <limits>
#include <string>

#include "platform/keys/keyboard.h"
#include "platform/printer/printer_channel.h"
#include "platform/printer/printer_output.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/widgets/form_input.h"
#include "platform/widgets/light_bar_menu.h"
#include "platform/widgets/table_browser.h"

namespace pos {

namespace {

// Clamped before the conversion, which has no result outside int's range.
int num(const Args& a, size_t i) {
  const double d = arg(a, i).numOr(0);
  if (!(d > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return d < std::numeric_limits<int>::max() ? int(d) : std::numeric_limits<int>::max();
}

// TK_FORM(row, col, value, picture, ...): one field per four arguments, read
// as one form; the values as read and the last key.
Value tkForm(Context& ctx, const Args& a) {
  FormInput form(ctx);
  std::vector<std::string> names;
  for (size_t i = 0; i + 2 < a.size(); i += 4) {
    names.push_back("F" + std::to_string(names.size() + 1));
    ctx.vars.declarePrivate(names.back(), a[i + 2]);
    form.field(names.back(), num(a, i), num(a, i + 1), arg(a, i + 3).strOr(""));
  }
  const int last = form.read();
  std::string out;
  for (const auto& n : names) out += n + "=" + toLiteral(ctx.vars.get(n)) + " ";
  return out + "LASTKEY=" + std::to_string(last);
}

// TK_MENU(row, col, prompt, ..., [start]): a menu of the prompts.
Value tkMenu(Context& ctx, const Args& a) {
  LightBarMenu menu(ctx);
  size_t i = 0;
  for (; i + 2 < a.size(); i += 3) menu.prompt(num(a, i), num(a, i + 1), arg(a, i + 2).strOr(""));
  const int start = i < a.size() ? num(a, i) : 1;
  const int choice = menu.run(start);
  return "CHOICE=" + std::to_string(choice) + " LASTKEY=" + std::to_string(ctx.keys->lastKey());
}

// TK_PRINT(row, col, text, ...): positioned output to the printer channel.
Value tkPrint(Context& ctx, const Args& a) {
  const bool was = setDeviceToPrinter(ctx, true);
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    positionedOutput(ctx, num(a, i), num(a, i + 1), arg(a, i + 2).strOr(""));
  setDeviceToPrinter(ctx, was);
  return "PROW=" + std::to_string(ctx.printer->row()) +
         " PCOL=" + std::to_string(ctx.printer->col());
}

// TK_BROWSE(table, [index], [filter], [expression, heading, picture]...):
// the table opened shared in work area 1 and browsed on rows 1 to 23 (by
// default one column per field); Esc or Enter ends it.
Value tkBrowse(Context& ctx, const Args& a) {
  Workspace& ws = *ctx.tables;
  ws.select(1);
  ws.use(arg(a, 0).strOr(""), OpenMode::Shared);
  if (ws.netErr()) return "the table is held by another program";
  if (!arg(a, 1).strOr("").empty()) ws.addIndex(arg(a, 1).str());
  if (!arg(a, 2).strOr("").empty()) ws.setFilter(arg(a, 2).str());
  std::vector<BrowseColumn> columns;
  for (size_t i = 3; i < a.size(); i += 3)
    columns.push_back({arg(a, i).strOr(""), arg(a, i + 1).strOr(""), arg(a, i + 2).strOr("")});
  if (columns.empty())
    for (const auto& f : ws.fields()) columns.push_back({f.name, f.name, ""});
  ws.goTop();
  ctx.screen->say(24, 0, "Esc or Enter ends the browse");
  browseTable(ctx, {1, 0, 23, 79}, columns, "TK_BROWSEKEY");
  ws.select(1);
  const std::string out =
      "RECNO=" + std::to_string(ws.recno()) + " LASTKEY=" + std::to_string(ctx.keys->lastKey());
  ws.close();
  return out;
}

// The key handler of TK_BROWSE: Esc and Enter end the browse.
Value tkBrowseKey(Context& ctx, const Args& a) {
  if (arg(a, 0).numOr(0) != 4) return 1;
  const int k = ctx.keys->lastKey();
  return (k == key::Esc || k == key::Enter) ? 0 : 1;
}

}  // namespace

void registerToolkitExercises(Registry& r) {
  r.add("TK_FORM", tkForm,
        "TK_FORM(row, col, value, picture, ...): read the fields as one form; values and last key");
  r.add("TK_MENU", tkMenu,
        "TK_MENU(row, col, prompt, ..., [start]): light-bar menu; choice and last key");
  r.add("TK_BROWSE", tkBrowse,
        "TK_BROWSE(table, [index], [filter], [expr, heading, picture]...): browse it; record and "
        "last key");
  r.add("TK_BROWSEKEY", tkBrowseKey,
        "TK_BROWSEKEY(mode, column): TK_BROWSE's key handler, Esc/Enter end");
  r.add("TK_PRINT", tkPrint,
        "TK_PRINT(row, col, text, ...): positioned output to the printer (--printer); PROW, PCOL");
}

}  // namespace pos
