/*
 * Prints barcode labels through the printer channel and keeps the last one printed. tokoPrintLabel
 * sends each copy as the BARCODE routine's output, then the item's lines and the gap, while the
 * channel keeps what is written; when the printer opened as an ordinary file, those bytes are
 * drawn into a PNG beside it. tokoItemLabel and tokoReprintChosen both print through
 * tokoPrintLabel, and only a print that completed replaces the kept label.
 */
#include "programs/toko/toko_label_print.h"

#include <cstdio>
#include <string>
#include <vector>

#include "programs/toko/toko_console.h"
#include "programs/toko/toko_label_entry.h"
#include "programs/toko/toko_money.h"

namespace pos {

namespace {

// Enough for every label the form allows; a preview needs no more.
constexpr size_t kPreviewBytes = 4 << 20;

// One static for the whole process, empty until the first print that completes.
std::optional<TokoLabel>& lastLabel() {
  static std::optional<TokoLabel> last;
  return last;
}

// The picture of the paper beside the print file (label.prn: label.png),
// drawn from the bytes sent; the path, or "" with the reason in *why.
std::string writePreview(const std::string& printFile, const std::string& sent, std::string* why) {
  const std::vector<uint8_t> stream(sent.begin(), sent.end());
  auto font = preview::DotFont::load(preview::DotFont::kDefaultPath, why);
  // Without the dot font the preview is still drawn, in boxes.
  if (!font) font = preview::DotFont::boxes();
  const size_t dot = printFile.find_last_of('.');
  const size_t slash = printFile.find_last_of('/');
  // A dot counts only after the last slash: "out/label.prn" gives "out/label", while "out.d/label"
  // keeps its whole name and becomes "out.d/label.png".
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? printFile.substr(0, dot) : printFile;
  const std::string png = stem + ".png";
  // A non-empty refusal means the PNG is not written and the reason goes to *why.
  if (std::string refused = replaceRefusal(png); !refused.empty()) {
    *why = png + " tidak ditulis: " + refused;
    return {};
  }
  if (!preview::writePng(preview::rasterize(preview::interpret(stream, *font)), png, why)) return {};
  return png;
}

// The item's lines under the barcode's own text line, still in the
// emphasized print the barcode leaves.
std::string itemLines(const TokoLabel& l) {
  std::string out;
  if (!l.name.empty()) out += "\r\n" + l.name;
  if (l.price) out += "\r\nRp " + tokoMoney(*l.price);
  // The closing CRLF is added only when there are lines, so a label of a code alone is followed by
  // the gap straight after its barcode.
  return out.empty() ? out : out + "\r\n";
}

}  // namespace

bool tokoReprintChosen(Context& ctx, const std::string& printer) {
  const std::optional<TokoLabel> last = lastLabel();
  if (!last) return false;
  Screen& scr = *ctx.screen;
  openTokoPanel(ctx, 8, 14);
  drawTokoPanel(scr, 8, 14, 14, 66, 30, " Barcode Label ");
  scr.say(9, 17, "Label terakhir: " + last->code + " " + last->name.substr(0, 24));
  LightBarMenu menu(ctx);
  menu.prompt(11, 17, " Ulang label terakhir ");
  menu.prompt(12, 17, " Label baru           ");
  scr.say(13, 17, "Esc kembali");
  // Any result but 2 returns true, Esc included, so the caller skips the new-label form.
  const int chosen = menu.run(1);
  callRoutine(ctx, "WCLOSE", {});
  if (chosen == 1) tokoPrintLabel(ctx, printer, *last);
  return chosen != 2;
}

bool tokoPrintLabel(Context& ctx, const std::string& printer, const TokoLabel& label) {
  bool printed = false;
  PrinterChannel& channel = *ctx.printer;
  try {
    // Set before open so that every byte of every copy is kept for the preview.
    channel.keepWritten(kPreviewBytes);
    channel.open(printer);
    for (int i = 0; i < label.copies; ++i) {
      ctx.routines->call(ctx, "BARCODE", {Value("*" + label.code + "*"), Value(label.height), Value(label.withText)});
      channel.write(itemLines(label));
      channel.write(kLabelGap);
    }
    channel.close();
    printed = true;
  } catch (const RtError& e) {
    // Closed on failure too; a failure tokoPrintFailed does not report gets the general message.
    channel.close();
    if (!tokoPrintFailed(ctx, e)) callRoutine(ctx, "MESS", {Value("Cetak gagal: " + e.description.substr(0, 60))});
  }
  const std::string sent = channel.written();
  // Read first, then cleared whether or not the print completed.
  channel.keepWritten(0);
  if (!printed) return false;
  lastLabel() = label;
  // Only a file holds what was printed; a device or a FIFO is never read.
  if (!channel.openedOrdinaryFile()) {
    callRoutine(ctx, "MESS", {Value(std::string("Label dicetak ke ") + printer)});
    return true;
  }
  std::string why;
  const std::string png = writePreview(printer, sent, &why);
  callRoutine(ctx, "MESS", {Value(png.empty() ? "Pratinjau gagal: " + why : "Pratinjau: " + png)});
  return true;
}

void tokoItemLabel(Context& ctx, const std::string& printer, uint32_t record) {
  FrameGuard frame(ctx.vars, "TOKO_LABEL_BARANG");
  Screen& scr = *ctx.screen;
  Workspace& ws = *ctx.tables;
  ws.select("Mastpos");
  ws.go(record);
  TokoLabel label;
  label.code = trimmed(ws.field("M_SKU").str());
  label.name = trimmed(ws.field("M_NAMA").str());
  // A non-numeric M_SELL shows and prints as zero.
  label.price = ws.field("M_SELL").numOr(0);
  ctx.vars.declarePrivate("TINGGI", Value(label.height));
  ctx.vars.declarePrivate("SALIN", Value(1.0));
  openTokoPanel(ctx, 6, 15);
  for (;;) {
    drawTokoPanel(scr, 6, 14, 15, 66, 30, " Label Barang ");
    scr.say(8, 17, "Kode         : " + label.code);
    scr.say(9, 17, "Nama         : " + label.name);
    scr.say(10, 17, "Harga        : " + tokoMoney(*label.price));
    scr.say(11, 17, "Tinggi       :");
    scr.say(12, 17, "Jumlah label :");
    scr.say(14, 17, "Printer: " + printer.substr(0, 38));
    FormInput form(ctx);
    form.field("TINGGI", 11, 32, "99");
    form.field("SALIN", 12, 32, "99");
    if (form.read() == key::Esc) break;
    // Read back each round; copies reach the label only after the check has passed, as a whole
    // number from 1 to 99.
    label.height = ctx.vars.get("TINGGI").numOr(0);
    const double copies = ctx.vars.get("SALIN").numOr(0);
    if (const std::string fault = labelEntryFault(label.code, label.height, copies); !fault.empty()) {
      callRoutine(ctx, "MESS", {Value(fault)});
      continue;
    }
    label.copies = int(copies);
    // A failed print leaves the form open for another try with the same values.
    if (tokoPrintLabel(ctx, printer, label)) break;
  }
  callRoutine(ctx, "WCLOSE", {});
}

}  // namespace pos
