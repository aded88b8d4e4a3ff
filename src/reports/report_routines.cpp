#include "reports/report_routines.h"

#include "reports/help_screens.h"
#include "reports/note_pad.h"

namespace pos {

void registerReportRoutines(Registry& r) {
  registerHelpScreenRoutines(r);
  registerNotePadRoutines(r);
}

}  // namespace pos
