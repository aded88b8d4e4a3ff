#pragma once
// Indonesian day and month names, short date digits, elapsed clock time.
// The variables named below are the caller's when it has them, otherwise
// they are gone when the routine returns.
#include <string>

#include "platform/runtime/context.h"
#include "platform/value/value.h"

namespace pos {

class Registry;

// Day, month and two-digit year ("311216"), or month and year ("1216")
// when withDay is false; also in DEMY.
std::string D2CHAR(Context& ctx, Date d, bool withDay);
// Writes today's day name and date on row 24 in the current colour, from the
// wall clock's local date: "Selasa," at column 1, " 8 Maret 2016" at column
// 10. Sets HARI1..HARI7, BULAN1..BULAN12, HAR, TGL, BUL, THN.
void HARI(Context& ctx);
// The day's name ("Minggu" .. "Sabtu"), " " for the empty date.
std::string SEEKHARI(Date d);
// Time from clock reading `start` to `end` `days` whole days later as
// hh:mm:ss, the hours with all their digits. An empty end counts as
// 00:00:00 for both. A part that is short or not digits counts as 0.
std::string JAM(Context& ctx, const std::string& start, const std::string& end, double days);

void registerDateRoutines(Registry& r);

}  // namespace pos
