#pragma once
/// @file
/// Calendar dates as day numbers. Day 0 is the empty date; real dates are
/// Julian day numbers, so differences and additions are plain integer sums.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

/// A day of the (proleptic Gregorian) calendar, or the empty date.
struct Date {
  int32_t day = 0;  ///< Julian day number; 0 = empty date

  /// Whether this is the empty date.
  bool empty() const { return day == 0; }
  /// The date of a year (1..9999), month and day; the empty date when there
  /// is no such day (see validYmd()).
  static Date fromYmd(int year, int month, int day);
  /// Year, month, day of a non-empty date (all 0 for the empty date).
  void toYmd(int& year, int& month, int& dayOfMonth) const;
  /// 1 = Sunday .. 7 = Saturday; 0 for the empty date.
  int dayOfWeek() const;

  /// Dates are equal when their day numbers are.
  friend bool operator==(Date a, Date b) { return a.day == b.day; }
  /// Earlier dates are less; the empty date is less than any real one.
  friend auto operator<=>(Date a, Date b) { return a.day <=> b.day; }
};

/// The date `days` later; the empty date stays empty.
Date operator+(Date d, int days);
/// The date `days` earlier; the empty date stays empty.
Date operator-(Date d, int days);
/// The days from `b` to `a` (an empty date counts as day number 0).
int operator-(Date a, Date b);

/// Whether the year (1..9999), month and day name a day of the calendar.
bool validYmd(int year, int month, int day);

/// "YYYYMMDD" as stored in tables; blanks for the empty date.
std::string toDtos(Date d);
/// Parses "YYYYMMDD"; blanks or an impossible date give the empty date.
Date fromDtos(std::string_view s);

/// Formats as in a picture such as "dd/mm/yyyy", "dd-mm-yy", "mm/dd/yyyy":
/// runs of d, m and y are replaced by the day, month and year digits, other
/// characters stand as they are. The empty date gives the format with blanks
/// in the digit positions.
std::string formatDate(Date d, std::string_view format);
/// The reverse, as a date input field reads it. Blank digit positions give
/// the empty date; nullopt when the text is not a valid date. A two-digit
/// year is taken in 1930..2029.
std::optional<Date> parseDate(std::string_view text, std::string_view format);

}  // namespace pos
