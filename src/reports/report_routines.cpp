#include "reports/report_routines.h"

#include "reports/help_screens.h"

namespace pos {

void registerReportRoutines(Registry& r) { registerHelpScreenRoutines(r); }

}  // namespace pos
