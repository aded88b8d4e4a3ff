/*
 * Registers every reports routine group by calling each group's own registration on the same
 * registry.
 */
#include "reports/report_routines.h"

#include "reports/barcode_printing.h"
#include "reports/help_screens.h"
#include "reports/note_pad.h"
#include "reports/paper_advance.h"
#include "reports/price_list.h"
#include "reports/stock_display.h"

namespace pos {

void registerReportRoutines(Registry& r) {
  registerHelpScreenRoutines(r);
  registerNotePadRoutines(r);
  registerStockDisplayRoutines(r);
  registerBarcodeRoutines(r);
  registerPaperAdvanceRoutines(r);
  registerPriceListRoutines(r);
}

}  // namespace pos
