// Barcode labels: code, height, text line and copies asked in a form,
// printed through the printer channel, and, when the printer is a file,
// its preview PNG written beside it.
#include <cstdio>
#include <string>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_label_entry.h"
#include "posconsole.h"

namespace pos {

namespace {

// Enough for every label the form allows; a preview needs no more.
constexpr size_t kPreviewBytes = 4 << 20;

// The picture of the paper beside the print file (label.prn: label.png),
// drawn from the bytes sent; the path, or "" with the reason in *why.
std::string writePreview(const std::string& printFile, const std::string& sent, std::string* why) {
  const std::vector<uint8_t> stream(sent.begin(), sent.end());
  auto font = preview::DotFont::load(preview::DotFont::kDefaultPath, why);
  if (!font) font = preview::DotFont::boxes();
  const size_t dot = printFile.find_last_of('.');
  const size_t slash = printFile.find_last_of('/');
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? printFile.substr(0, dot) : printFile;
  const std::string png = stem + ".png";
  if (std::string refused = replaceRefusal(png); !refused.empty()) {
    *why = png + " tidak ditulis: " + refused;
    return {};
  }
  if (!preview::writePng(preview::rasterize(preview::interpret(stream, *font)), png, why)) return {};
  return png;
}

}  // namespace

void tokoLabels(Context& ctx, const std::string& printer) {
  FrameGuard frame(ctx.vars, "TOKO_LABEL");
  Screen& scr = *ctx.screen;
  ctx.vars.declarePrivate("KODE", Value(std::string(15, ' ')));
  ctx.vars.declarePrivate("TINGGI", Value(4.0));
  ctx.vars.declarePrivate("TEKS", Value(std::string("Y")));
  ctx.vars.declarePrivate("SALIN", Value(1.0));
  // Wide enough to hide the menu's entries behind it whole, not cut.
  callRoutine(ctx, "WOPEN", {Value(6.0), Value(11.0), Value(15.0), Value(68.0)});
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
    const bool withText = ctx.vars.get("TEKS").str() != "T";
    bool printed = false;
    PrinterChannel& channel = *ctx.printer;
    try {
      channel.keepWritten(kPreviewBytes);
      channel.open(printer);
      for (int i = 0; i < int(copies); ++i) {
        ctx.routines->call(ctx, "BARCODE", {Value("*" + code + "*"), Value(height), Value(withText)});
        channel.write(kLabelGap);
      }
      channel.close();
      printed = true;
    } catch (const RtError& e) {
      channel.close();
      if (!tokoPrintFailed(ctx, e)) callRoutine(ctx, "MESS", {Value("Cetak gagal: " + e.description.substr(0, 60))});
    }
    const std::string sent = channel.written();
    channel.keepWritten(0);
    if (!printed) continue;
    // The next label starts from an empty code, not over this one's digits.
    ctx.vars.assign("KODE", Value(std::string(15, ' ')));
    // Only a file holds what was printed; a device or a FIFO is never read.
    if (!channel.openedOrdinaryFile()) {
      callRoutine(ctx, "MESS", {Value(std::string("Label dicetak ke ") + printer)});
      continue;
    }
    std::string why;
    const std::string png = writePreview(printer, sent, &why);
    callRoutine(ctx, "MESS", {Value(png.empty() ? "Pratinjau gagal: " + why : "Pratinjau: " + png)});
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
