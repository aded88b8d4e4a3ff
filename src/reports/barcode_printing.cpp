/*
 * Prints a barcode for the BARCODE routine: the height is checked, barcodeBytes builds the bytes,
 * and they are written to the open printer channel. Printer output is switched on and screen echo
 * off for the write, and a guard object puts both back as they were. registerBarcodeRoutines binds
 * the routine under its name, with a default height and the text shown.
 */
#include "reports/barcode_printing.h"

#include <cmath>

#include "platform/runtime/error.h"
#include "platform/printer/printer_channel.h"
#include "platform/printer/printer_output.h"
#include "platform/runtime/program_end.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "reports/barcode_stream.h"

namespace pos {

namespace {

// Far beyond any label; keeps the pass count a small integer.
constexpr double kMaxHeight = 10000;

// Shows the two-line message on a cleared screen, then ends the program with code 1 and the same
// text.
[[noreturn]] void refuseOddHeight(Context& ctx) {
  ctx.screen->clear();
  ctx.screen->setCursor(0, 0);
  ctx.screen->lineOut(kOddHeightMessage[0]);
  ctx.screen->lineOut(kOddHeightMessage[1]);
  endProgram(1, std::string(kOddHeightMessage[0]) + "\n" + kOddHeightMessage[1] + "\n");
}

}  // namespace

void BARCODE(Context& ctx, const std::string& text, double height, bool withText) {
  // Checked before the evenness test: fmod of an infinite height is NaN, which would otherwise be
  // taken for an odd height.
  if (!std::isfinite(height) || std::fabs(height) > kMaxHeight)
    throw RtError("Barcode height out of range", "BARCODE", {}, false, true);
  // fmod keeps the fraction: 4.0 gives 0 and passes, while 3.0 gives 1 and 2.5 gives 0.5, and both
  // end the program.
  if (std::fmod(height, 2.0) != 0) refuseOddHeight(ctx);
  // Tested after the height, so an odd height ends the program even when the printer is closed.
  if (!ctx.printer || !ctx.printer->isOpen())
    throw RtError("The printer is not open", "BARCODE", {}, false, true);
  const auto bytes = barcodeBytes(text, int(height), withText);
  const bool printerWas = setPrinterOutput(ctx, true);
  const bool echoWas = setScreenEcho(ctx, false);
  // The destructor restores both settings even when the write throws.
  struct Restore {
    Context& ctx;
    bool printer, echo;
    ~Restore() {
      setPrinterOutput(ctx, printer);
      setScreenEcho(ctx, echo);
    }
  } restore{ctx, printerWas, echoWas};
  ctx.printer->write(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void registerBarcodeRoutines(Registry& r) {
  r.add(
      "BARCODE",
      [](Context& c, const Args& a) -> Value {
        const Value& h = arg(a, 1);
        // A height that is not a number uses the default. Text that is not a string becomes "",
        // and withText defaults to true.
        BARCODE(c, arg(a, 0).strOr(""), h.isNumber() ? h.num() : kBarcodeDefaultHeight,
                arg(a, 2).logicalOr(true));
        return {};
      },
      "BARCODE(text [, height [, withText]]): Code 39 barcode on the printer channel");
}

}  // namespace pos
