/*
 * Moves the printer's paper to the eject row and then counts that place as the top of the form. It
 * checks the channel and PRNT first, routes output to the printer with the screen echo off, and
 * opens the channel on PRNT's device. A guard object hands output back to the screen and closes
 * the channel on every way out.
 */
#include "reports/paper_advance.h"

#include "platform/runtime/error.h"
#include "platform/keys/keyboard.h"
#include "platform/printer/printer_channel.h"
#include "platform/printer/printer_output.h"
#include "platform/runtime/routines.h"

namespace pos {

void EJEK(Context& ctx) {
  ctx.keys->unbind(key::F9);
  // Both checks come before any output setting changes, so a failure leaves the screen's output
  // untouched.
  if (!ctx.printer) throw RtError("This run has no printer channel", "EJEK");
  PrinterChannel& p = *ctx.printer;
  const Value prnt = ctx.vars.get("PRNT");
  if (!prnt.isChar())
    throw RtError(
        "Cannot open the printer " + toLiteral(prnt) + ": PRNT holds no device or file name",
        "open printer", toLiteral(prnt));
  const std::string& device = prnt.str();
  // Output goes back to the screen however this ends: a printer that cannot
  // be opened or written must not take the screen's output with it.
  struct BackToScreen {
    Context& ctx;
    // The destructor runs on a normal return and when open or moveTo throws. It undoes the
    // settings in the reverse of the order they were set, then closes the channel.
    ~BackToScreen() {
      setPrinterOutput(ctx, false);
      setScreenEcho(ctx, true);
      setDeviceToPrinter(ctx, false);
      ctx.printer->close();
    }
  } back{ctx};
  setDeviceToPrinter(ctx, true);
  setScreenEcho(ctx, false);
  setPrinterOutput(ctx, true);
  p.open(device);
  // The move starts from the row and column counters earlier printing left and keeps the current
  // column.
  p.moveTo(kEjectRow, p.col());
  // After this reset, later printing counts its rows from the eject row.
  p.setPosition(0, 0);
  ctx.keys->bind(key::F9, "EJEK");
}

void registerPaperAdvanceRoutines(Registry& r) {
  r.add(
      "EJEK",
      [](Context& c, const Args&) -> Value {
        EJEK(c);
        return {};
      },
      "EJEK(): advance the printer named by PRNT to row 11, then count it as the top of the form");
}

}  // namespace pos
