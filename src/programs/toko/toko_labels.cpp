// Barcode labels: code, height, text line and copies asked in a form,
// printed through the printer channel, and, when the printer is a file,
// its preview PNG written beside it.
#include <cstdio>
#include <string>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_label_entry.h"
#include "programs/toko/toko_label_print.h"
#include "posconsole.h"

namespace pos {

void tokoLabels(Context& ctx, const std::string& printer) {
  if (tokoReprintChosen(ctx, printer)) return;
  FrameGuard frame(ctx.vars, "TOKO_LABEL");
  Screen& scr = *ctx.screen;
  ctx.vars.declarePrivate("KODE", Value(std::string(15, ' ')));
  ctx.vars.declarePrivate("TINGGI", Value(4.0));
  ctx.vars.declarePrivate("TEKS", Value(std::string("Y")));
  ctx.vars.declarePrivate("SALIN", Value(1.0));
  // Wide enough to hide the menu's entries behind it whole, not cut.
  openTokoPanel(ctx, 6, 15);
  for (;;) {
    drawTokoPanel(scr, 6, 11, 15, 68, 32, " Barcode Label ");
    scr.say(8, 17, "Kode         :");
    scr.say(9, 17, "Tinggi       :");
    scr.say(10, 17, "Dengan teks  :    (Y/T)");
    scr.say(11, 17, "Jumlah label :");
    scr.say(14, 17, "Printer: " + printer.substr(0, 38));
    FormInput form(ctx);
    form.field("KODE", 8, 32, "@!");
    form.field("TINGGI", 9, 32, "99");
    form.field("TEKS", 10, 32, "!");
    form.field("SALIN", 11, 32, "99");
    if (form.read() == key::Esc) break;
    const std::string code = trimmed(ctx.vars.get("KODE").str());
    const double height = ctx.vars.get("TINGGI").numOr(0);
    const double copies = ctx.vars.get("SALIN").numOr(0);
    if (const std::string fault = labelEntryFault(code, height, copies); !fault.empty()) {
      callRoutine(ctx, "MESS", {Value(fault)});
      continue;
    }
    showLabelItem(ctx, code, 12, 17);
    TokoLabel label;
    label.code = code;
    label.height = height;
    label.withText = ctx.vars.get("TEKS").str() != "T";
    label.copies = int(copies);
    if (!tokoPrintLabel(ctx, printer, label)) continue;
    // The next label starts from an empty code, not over this one's digits.
    ctx.vars.assign("KODE", Value(std::string(15, ' ')));
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
