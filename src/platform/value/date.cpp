#include "platform/value/date.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace pos {
namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two-digit years live in a fixed century window.
int widenYear(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }

// A run of one of the letters d, m, y (either case) in a date format.
struct Run {
  char field;  // 'd', 'm' or 'y'
  std::size_t pos;
  std::size_t len;
};

char fieldOf(char c) {
  char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (l == 'd' || l == 'm' || l == 'y') ? l : 0;
}

std::vector<Run> runsOf(std::string_view format) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < format.size();) {
    char f = fieldOf(format[i]);
    if (!f) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < format.size() && fieldOf(format[j]) == f) ++j;
    runs.push_back({f, i, j - i});
    i = j;
  }
  return runs;
}

}  // namespace

bool validYmd(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

// Proleptic Gregorian calendar to Julian day number and back (the integer
// algorithms of Fliegel and Van Flandern). An impossible date is the empty one.
Date Date::fromYmd(int year, int month, int day) {
  if (!validYmd(year, month, day)) return Date{};
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return Date{day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045};
}

void Date::toYmd(int& year, int& month, int& dayOfMonth) const {
  if (empty()) {
    year = month = dayOfMonth = 0;
    return;
  }
  int a = day + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  dayOfMonth = e - (153 * m + 2) / 5 + 1;
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + d - 4800 + m / 10;
}

int Date::dayOfWeek() const {
  if (empty()) return 0;
  // Julian day 0 was a Monday.
  return ((day + 1) % 7 + 7) % 7 + 1;
}

// An empty date stays empty under arithmetic rather than turning into a day
// of the year 4713 BC.
Date operator+(Date d, int days) { return d.empty() ? d : Date{d.day + days}; }
Date operator-(Date d, int days) { return d.empty() ? d : Date{d.day - days}; }
int operator-(Date a, Date b) { return a.day - b.day; }

std::string toDtos(Date d) {
  if (d.empty()) return std::string(8, ' ');
  int y, m, day;
  d.toYmd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, day);
  return buf;
}

Date fromDtos(std::string_view s) {
  if (s.size() != 8) return Date{};
  for (char c : s)
    if (!isDigit(c)) return Date{};
  auto num = [&](std::size_t pos, std::size_t len) {
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  return Date::fromYmd(num(0, 4), num(4, 2), num(6, 2));
}

// Each run is filled with the field's digits, zero-padded and cut to the
// run's width from the right: "yy" shows the last two digits of the year.
std::string formatDate(Date d, std::string_view format) {
  std::string out(format);
  int year = 0, month = 0, day = 0;
  if (!d.empty()) d.toYmd(year, month, day);
  for (const Run& r : runsOf(format)) {
    if (d.empty()) {
      out.replace(r.pos, r.len, r.len, ' ');
      continue;
    }
    int v = r.field == 'd' ? day : r.field == 'm' ? month : year;
    std::string digits = std::to_string(v);
    if (digits.size() < r.len) digits.insert(0, r.len - digits.size(), '0');
    out.replace(r.pos, r.len, digits.substr(digits.size() - r.len));
  }
  return out;
}

// Reads the text position by position against the format. A run may hold
// blanks around its digits (" 5" is day 5); separators must not be digits.
// All runs blank is the empty date; only some blank is not a date.
std::optional<Date> parseDate(std::string_view text, std::string_view format) {
  if (text.size() > format.size() &&
      text.substr(format.size()).find_first_not_of(' ') != std::string_view::npos)
    return std::nullopt;
  auto at = [&](std::size_t i) { return i < text.size() ? text[i] : ' '; };

  std::vector<Run> runs = runsOf(format);
  std::size_t next = 0;
  for (const Run& r : runs) {
    for (; next < r.pos; ++next)
      if (isDigit(at(next))) return std::nullopt;
    next = r.pos + r.len;
  }
  for (; next < format.size(); ++next)
    if (isDigit(at(next))) return std::nullopt;

  int year = -1, month = -1, day = -1;
  int blankRuns = 0;
  for (const Run& r : runs) {
    std::string field;
    for (std::size_t i = r.pos; i < r.pos + r.len; ++i) field += at(i);
    std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) {
      ++blankRuns;
      continue;
    }
    std::string digits = field.substr(first, field.find_last_not_of(' ') - first + 1);
    if (digits.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : digits) {
      if (!isDigit(c)) return std::nullopt;
      v = v * 10 + (c - '0');
    }
    if (r.field == 'd') day = v;
    if (r.field == 'm') month = v;
    if (r.field == 'y') year = digits.size() <= 2 ? widenYear(v) : v;
  }
  if (runs.empty()) return std::nullopt;
  if (blankRuns == static_cast<int>(runs.size())) return Date{};
  if (blankRuns > 0 || year < 0 || month < 0 || day < 0) return std::nullopt;
  if (!validYmd(year, month, day)) return std::nullopt;
  return Date::fromYmd(year, month, day);
}

}  // namespace pos
