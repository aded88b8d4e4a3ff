/*
 * Sends program output to the screen and to the context's printer channel, following the screen
 * echo setting and the printer's two switches. Line output can go to both. Positioned output goes
 * to exactly one, and the printer wins when its device switch is on.
 */
#include "platform/printer/printer_output.h"

#include <string>

#include "platform/printer/printer_channel.h"
#include "platform/runtime/error.h"
#include "platform/screen/screen.h"

namespace pos {

namespace {
// Only the switch setters need a channel and throw without one; the output functions just skip the
// printer when there is none.
PrinterChannel& printer(Context& ctx) {
  if (!ctx.printer) throw RtError("This run has no printer channel", "printer");
  return *ctx.printer;
}
}  // namespace

void lineOutput(Context& ctx, std::string_view text) {
  if (ctx.settings.consoleOutput) ctx.screen->lineOut(text);
  if (ctx.printer && ctx.printer->printerOutput()) ctx.printer->write("\r\n" + std::string(text));
}

void lineOutputSameLine(Context& ctx, std::string_view text) {
  if (ctx.settings.consoleOutput) ctx.screen->lineOutSameLine(text);
  if (ctx.printer && ctx.printer->printerOutput()) ctx.printer->write(text);
}

void positionedOutput(Context& ctx, int row, int col, std::string_view text) {
  if (ctx.printer && ctx.printer->deviceToPrinter()) {
    ctx.printer->moveTo(row, col);
    ctx.printer->write(text);
    return;
  }
  ctx.screen->say(row, col, text);
}

bool setPrinterOutput(Context& ctx, bool on) { return printer(ctx).setPrinterOutput(on); }

bool setScreenEcho(Context& ctx, bool on) {
  const bool was = ctx.settings.consoleOutput;
  ctx.settings.consoleOutput = on;
  return was;
}

bool setDeviceToPrinter(Context& ctx, bool on) { return printer(ctx).setDeviceToPrinter(on); }

}  // namespace pos
