/*
 * Edits the working DATE in a framed window and backs up the company file into the folder for that
 * date's year. It then refuses dates in one shop's closed period and otherwise asks for
 * confirmation. On Yes it writes the new date into the screen's top area. The backup runs whatever
 * the outcome.
 */
#include "lookups/date_change.h"

#include <string>

#include "console/layers.h"
#include "console/message_box.h"
#include "console/prompt_routines.h"
#include "lookups/date_text.h"
#include "lookups/yearly_backup.h"
#include "platform/os/file_system.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/widgets/form_input.h"

namespace pos {

namespace {

constexpr char kClosedShop[] = "ZORBITA";

// The year is characters 7-10 of the date text, so "08-03-2016" gives "2016".
void backUp(Context& ctx, Date date) {
  const std::string year = datePart(dateText(ctx, date), 7, 10);
  ctx.vars.assign("SAVEDATA", Value(year));
  // Only the two failure results are reported; any other result goes on silently.
  switch (backupCompanyFile(*ctx.fs, year)) {
    case BackupResult::MissingSource:
      MESS(ctx, {"pers.dbf tidak ada, backup " + year + " gagal.!"});
      break;
    case BackupResult::Failed:
      MESS(ctx, {"Backup pers.dbf ke folder " + year + " gagal.!"});
      break;
    default:
      break;
  }
}

// Only the one shop keeps a closed period; for the others BACKUP1 and
// BACKUP2 need not exist.
bool inClosedPeriod(Context& ctx, Date date) {
  const std::string shop = ctx.vars.get("NM_PERS3").strOr("");
  // Any shop name beginning with the prefix counts, not just that exact name.
  if (!shop.starts_with(kClosedShop)) return false;
  const Date from = ctx.vars.get("BACKUP1").date(), to = ctx.vars.get("BACKUP2").date();
  if (from.empty() && to.empty()) return false;
  return date >= from && date <= to;
}

}  // namespace

bool SYSDATE(Context& ctx) {
  Screen& s = *ctx.screen;
  const bool colour = ctx.settings.colorDisplay;
  WOPEN(ctx, 11, 30, 13, 60);
  const std::string old = s.color();
  if (colour) s.setColor("gr+/n");
  s.box(11, 30, 13, 60, kStandardFrame);
  if (colour) s.setColor("w/n");
  s.say(12, 32, "Change Date...:");
  FormInput form(ctx);
  form.field("DATE", 12, 48);
  form.read();
  const Date date = ctx.vars.get("DATE").date();
  // This runs before the closed-period check and the confirmation, so a refused date or a No still
  // leaves the backup made.
  backUp(ctx, date);
  // The colour is set back before the messages so they appear in the caller's colour.
  s.setColor(old);
  if (inClosedPeriod(ctx, date)) {
    MESS(ctx, {"Data sudah di backup.!"});
    WCLOSE(ctx);
    return false;
  }
  const bool yes = OK(ctx, " Valid?", 14, 36);
  WCLOSE(ctx);
  if (!yes) return false;
  s.setColor(colour ? "w+/r" : "n/w");
  s.say(1, 67, formatDate(date, ctx.settings.dateFormat));
  s.setColor("gr+/n");
  return true;
}

void registerDateChange(Registry& r) {
  r.add(
      "SYSDATE", [](Context& c, const Args&) -> Value { return SYSDATE(c); },
      "SYSDATE(): change the working DATE, with the yearly backup of pers.dbf");
}

}  // namespace pos
