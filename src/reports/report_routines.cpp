#include "reports/report_routines.h"

#include "reports/help_screens.h"
#include "reports/note_pad.h"
#include "reports/stock_display.h"

namespace pos {

void registerReportRoutines(Registry& r) {
  registerHelpScreenRoutines(r);
  registerNotePadRoutines(r);
  registerStockDisplayRoutines(r);
}

}  // namespace pos
