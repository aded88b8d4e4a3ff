#pragma once
// Calendar dates as day numbers. Day 0 is the empty date; real dates are
// Julian day numbers, so differences and additions are plain integer sums.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

struct Date {
  int32_t day = 0;  // Julian day number; 0 = empty date

  bool empty() const { return day == 0; }
  static Date fromYmd(int year, int month, int day);
  // Year, month, day of a non-empty date.
  void toYmd(int& year, int& month, int& dayOfMonth) const;
  // 1 = Sunday .. 7 = Saturday; 0 for the empty date.
  int dayOfWeek() const;

  friend bool operator==(Date a, Date b) { return a.day == b.day; }
  friend auto operator<=>(Date a, Date b) { return a.day <=> b.day; }
};

Date operator+(Date d, int days);
Date operator-(Date d, int days);
int operator-(Date a, Date b);

bool validYmd(int year, int month, int day);

// "YYYYMMDD" as stored in tables; blanks for the empty date.
std::string toDtos(Date d);
// Parses "YYYYMMDD"; blanks or an impossible date give the empty date.
Date fromDtos(std::string_view s);

// Formats as in a picture such as "dd/mm/yyyy", "dd-mm-yy", "mm/dd/yyyy":
// runs of d, m and y are replaced by the day, month and year digits, other
// characters stand as they are. The empty date gives the format with blanks
// in the digit positions.
std::string formatDate(Date d, std::string_view format);
// The reverse, as a date input field reads it. Blank digit positions give
// the empty date; nullopt when the text is not a valid date. A two-digit
// year is taken in 1930..2029.
std::optional<Date> parseDate(std::string_view text, std::string_view format);

}  // namespace pos
