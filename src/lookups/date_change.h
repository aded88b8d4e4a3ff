#pragma once
// SYSDATE: the working date changed in a small window, with the company
// file's yearly backup and one shop's closed period.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Edits the caller's DATE at row 12, column 48 (Esc keeps the former value),
// then backs pers.dbf up into the year's folder when that copy is missing
// (SAVEDATA holds the year text). A missing pers.dbf or a failed copy is
// told in the message box before going on. For a shop whose NM_PERS3 begins
// with "ZORBITA" a date from BACKUP1 to BACKUP2 (an empty date being earlier
// than every date; both empty: none) is refused with "Data sudah di
// backup.!". Otherwise OK(" Valid?", 14, 36): on Yes the date is written at
// row 1, column 67 in w+/r (n/w on monochrome), the colour left gr+/n, and
// true is returned. DATE keeps what was typed in every case.
bool SYSDATE(Context& ctx);

void registerDateChange(Registry& r);

}  // namespace pos
