/*
 * Holds the Indonesian day and month tables and the routines built on them. D2CHAR cuts digits out
 * of the date text. HARI fills the name variables and writes today's date on row 24, looking the
 * names up again through those variables. SEEKHARI maps a day of the week to its name. JAM
 * subtracts two hh:mm:ss readings with borrowing and leaves every part in caller variables.
 */
#include "lookups/dates_and_clock.h"

#include <array>
#include <cstdio>

#include "lookups/date_text.h"
#include "platform/os/clock.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/value/picture.h"

namespace pos {

namespace {

// Sunday first: SEEKHARI maps day-of-week 1 to index 0, and HARI stores index 0 as HARI1.
constexpr std::array<const char*, 7> kDays = {"Minggu", "Senin", "Selasa", "Rabu",
                                              "Kamis",  "Jumat", "Sabtu"};
constexpr std::array<const char*, 12> kMonths = {"Januari",   "Februari", "Maret",    "April",
                                                 "Mei",       "Juni",     "Juli",     "Agustus",
                                                 "September", "Oktober",  "Nopember", "Desember"};

// The suite's VAL: leading blanks, a sign and digits; anything else ends the number.
double val(const std::string& s) {
  // For example, " -12:30" gives -12, and "ab" or an all-blank text gives 0.
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool neg = false;
  // Only one sign is taken; a second sign ends the number.
  if (s[i] == '-' || s[i] == '+') neg = s[i++] == '-';
  double n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
  return neg ? -n : n;
}

// Two characters from 1-based position `from`: for "08:05:30", position 4 gives "05", which is 5.
// A position past the end gives 0.
double clockPart(const std::string& t, size_t from) {
  return val(from - 1 < t.size() ? t.substr(from - 1, 2) : std::string());
}

// Only a one-character text is padded, so 5 becomes "05" while 100 stays "100".
std::string twoDigits(double n) {
  std::string s = numberText(n);
  return s.size() == 1 ? "0" + s : s;
}

}  // namespace

std::string D2CHAR(Context& ctx, Date d, bool withDay) {
  const std::string t = dateText(ctx, d);
  // For example, "31-12-2016" gives "311216", or "1216" without the day.
  std::string demy = withDay ? datePart(t, 1, 2) + datePart(t, 4, 5) + datePart(t, 9, 10)
                             : datePart(t, 4, 5) + datePart(t, 9, 10);
  ctx.vars.assign("DEMY", Value(demy));
  return demy;
}

void HARI(Context& ctx) {
  Variables& v = ctx.vars;
  for (size_t i = 0; i < kDays.size(); ++i)
    v.assign("HARI" + std::to_string(i + 1), Value(kDays[i]));
  for (size_t i = 0; i < kMonths.size(); ++i)
    v.assign("BULAN" + std::to_string(i + 1), Value(kMonths[i]));
  const Date today = ctx.clock->today();
  int year = 0, month = 0, day = 0;
  today.toYmd(year, month, day);
  // HAR is the day-of-week number as text, used below to compose names such as "HARI3".
  const std::string har = std::to_string(today.dayOfWeek());
  // The day is padded with a blank to two characters, so 8 becomes " 8".
  const std::string tgl = (day < 10 ? " " : "") + std::to_string(day);
  const std::string bul = std::to_string(month);
  char thn[8];
  std::snprintf(thn, sizeof thn, "%04d", year);
  v.assign("HAR", Value(har));
  v.assign("TGL", Value(tgl));
  v.assign("BUL", Value(bul));
  v.assign("THN", Value(std::string(thn)));
  // The names are found by composing the variables' names, as callers that
  // rename a day or month in HARIn or BULANn expect.
  ctx.screen->say(24, 1, v.get("HARI" + har).str() + ",");
  ctx.screen->say(24, 10, tgl + " " + v.get("BULAN" + bul).str() + " " + thn);
}

std::string SEEKHARI(Date d) {
  const int dow = d.dayOfWeek();
  return dow == 0 ? " " : kDays[size_t(dow - 1)];
}

std::string JAM(Context& ctx, const std::string& start, const std::string& end, double days) {
  Variables& v = ctx.vars;
  std::string awl = start, akh = end;
  // An empty end sets both readings to zero, so the result is "00:00:00".
  if (akh.find_first_not_of(' ') == std::string::npos) awl = akh = "00:00:00";
  const double awlj = clockPart(awl, 1), awlm = clockPart(awl, 4), awld = clockPart(awl, 7);
  double akhj = clockPart(akh, 1), akhm = clockPart(akh, 4);
  const double akhd = clockPart(akh, 7);
  double totd = 0, totm = 0, totj = 0;
  // Borrowing as the suite's own clock arithmetic does it: a minute from
  // the end's minutes, then an hour from the hours.
  if (awld > akhd) {
    totd = 60 - (awld - akhd);
    akhm -= 1;
  } else {
    totd = akhd - awld;
  }
  bool borrowHour = false;
  if (awlm > akhm) {
    totm = 60 - (awlm - akhm);
    borrowHour = true;
  } else {
    totm = akhm - awlm;
  }
  // With whole days, for example from 22:00:00 to 02:00:00 one day later, the hours are 24 - (22 -
  // 2) = 4.
  totj = days > 0 ? days * 24 - (awlj - akhj) : akhj - awlj;
  if (borrowHour) totj -= 1;
  const std::string j = twoDigits(totj), m = twoDigits(totm), d = twoDigits(totd);
  const std::string tjam = j + ":" + m + ":" + d;
  v.assign("AWLJ", Value(awlj));
  v.assign("AKHJ", Value(akhj));
  v.assign("TOTJ", Value(totj));
  v.assign("AWLM", Value(awlm));
  // AKHM is stored after the minute borrowed for the seconds, not as read.
  v.assign("AKHM", Value(akhm));
  v.assign("TOTM", Value(totm));
  v.assign("AWLD", Value(awld));
  v.assign("AKHD", Value(akhd));
  v.assign("TOTD", Value(totd));
  v.assign("J", Value(j));
  v.assign("M", Value(m));
  v.assign("D", Value(d));
  v.assign("TJAM", Value(tjam));
  return tjam;
}

void registerDateRoutines(Registry& r) {
  r.add(
      "D2CHAR",
      [](Context& c, const Args& a) -> Value {
        // One argument means the day is wanted.
        return D2CHAR(c, arg(a, 0).date(), a.size() == 1 ? true : arg(a, 1).logicalOr(false));
      },
      "D2CHAR(date, with day): ddmmyy, or mmyy when with day is false");
  r.add(
      "HARI",
      [](Context& c, const Args&) -> Value {
        HARI(c);
        return {};
      },
      "HARI(): today's day name and date in Indonesian on row 24");
  r.add(
      "SEEKHARI", [](Context&, const Args& a) -> Value { return SEEKHARI(arg(a, 0).date()); },
      "SEEKHARI(date): the Indonesian name of the date's day");
  r.add(
      "JAM",
      [](Context& c, const Args& a) -> Value {
        return JAM(c, arg(a, 0).strOr(""), arg(a, 1).strOr(""), arg(a, 2).numOr(0));
      },
      "JAM(start, end, days): elapsed time hh:mm:ss between two clock readings");
}

}  // namespace pos
