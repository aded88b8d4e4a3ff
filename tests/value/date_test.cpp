/*
 * Tests Date, which holds a Julian day number in its day field; the empty Date{} sorts below every
 * real day. It checks the conversion to and from year, month and day across four centuries, and
 * the weekday numbering. It also covers leap-year validity, day arithmetic and the eight-character
 * stored form. The rest formats and parses through pictures made of d, m and y runs, including the
 * window that places two-digit years.
 */
#include "platform/value/date.h"

#include <gtest/gtest.h>

#include <tuple>

namespace pos {
namespace {

// Shorthand used throughout; an impossible day gives an empty Date, as ValidDays shows.
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

TEST(Date, JulianDayNumbersOfKnownDays) {
  // 2451545 for 2000-01-01 and 2440588 for 1970-01-01, the Unix epoch, pin the day numbering to
  // the standard Julian day numbers.
  EXPECT_EQ(ymd(2000, 1, 1).day, 2451545);
  EXPECT_EQ(ymd(1970, 1, 1).day, 2440588);
  EXPECT_EQ(ymd(1582, 10, 15).day, 2299161);  // first day of the Gregorian calendar
  EXPECT_EQ(ymd(1, 1, 1).day, 1721426);
  EXPECT_EQ(ymd(9999, 12, 31).day, 5373484);
}

TEST(Date, EveryDayOfFourCenturiesConvertsBackAndFollowsTheLastOne) {
  Date first = ymd(1800, 1, 1);
  Date last = ymd(2200, 12, 31);
  std::tuple<int, int, int> previous{1799, 12, 31};
  // Steps one day at a time over 146,462 days. Each day must convert back to itself and give a
  // strictly later (y, m, d) than the day before, so none repeats. The final count rules out gaps.
  for (Date d = first; d <= last; d = d + 1) {
    int y, m, day;
    d.toYmd(y, m, day);
    ASSERT_TRUE(validYmd(y, m, day)) << d.day;
    ASSERT_EQ(Date::fromYmd(y, m, day), d);
    ASSERT_LT(previous, std::make_tuple(y, m, day));
    previous = {y, m, day};
  }
  // The range covers 401 years and 101 years divisible by four; taking away the centuries 1800,
  // 1900, 2100 and 2200, which are not divisible by 400, leaves 97 leap days.
  EXPECT_EQ(last - first + 1, 401 * 365 + 97);  // 97 leap days: 1800, 1900, 2100 are not
}

TEST(Date, DayOfWeekStartsOnSunday) {
  // Weekdays run from 1 for Sunday to 7 for Saturday, and the empty date has weekday 0.
  EXPECT_EQ(ymd(2016, 3, 6).dayOfWeek(), 1);   // Sunday
  EXPECT_EQ(ymd(2016, 3, 8).dayOfWeek(), 3);   // Tuesday
  EXPECT_EQ(ymd(1970, 1, 1).dayOfWeek(), 5);   // Thursday
  EXPECT_EQ(ymd(2000, 1, 1).dayOfWeek(), 7);   // Saturday
  EXPECT_EQ(ymd(2024, 2, 29).dayOfWeek(), 5);  // Thursday
  EXPECT_EQ(Date{}.dayOfWeek(), 0);
}

TEST(Date, ValidDays) {
  EXPECT_TRUE(validYmd(2024, 2, 29));
  EXPECT_TRUE(validYmd(2000, 2, 29));
  EXPECT_FALSE(validYmd(2023, 2, 29));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by 400
  // and has one.
  EXPECT_FALSE(validYmd(1900, 2, 29));
  EXPECT_FALSE(validYmd(2024, 4, 31));
  EXPECT_TRUE(validYmd(2024, 12, 31));
  EXPECT_FALSE(validYmd(2024, 13, 1));
  EXPECT_FALSE(validYmd(2024, 0, 1));
  EXPECT_FALSE(validYmd(2024, 1, 0));
  // Years start at 1, so year 0 is refused.
  EXPECT_FALSE(validYmd(0, 1, 1));
  EXPECT_TRUE(Date::fromYmd(2024, 2, 30).empty());
}

TEST(Date, Arithmetic) {
  EXPECT_EQ(ymd(2024, 2, 28) + 1, ymd(2024, 2, 29));
  EXPECT_EQ(ymd(2024, 2, 28) + 2, ymd(2024, 3, 1));
  EXPECT_EQ(ymd(2024, 12, 31) + 1, ymd(2025, 1, 1));
  EXPECT_EQ(ymd(2024, 3, 1) - 1, ymd(2024, 2, 29));
  // Subtracting two dates gives the day count: 31 days of January plus 29 of February in 2024 make
  // 60, and 2023 has one fewer.
  EXPECT_EQ(ymd(2024, 3, 1) - ymd(2024, 1, 1), 60);
  EXPECT_EQ(ymd(2023, 3, 1) - ymd(2023, 1, 1), 59);
  EXPECT_EQ(ymd(2024, 1, 1) - ymd(2024, 3, 1), -60);
  // Adding to or subtracting from the empty date leaves it empty rather than producing a real day.
  EXPECT_TRUE((Date{} + 5).empty());
  EXPECT_TRUE((Date{} - 5).empty());
  EXPECT_LT(Date{}, ymd(1, 1, 1));
}

TEST(Date, StoredForm) {
  // The stored form is yyyymmdd with zero padding, and eight blanks for the empty date.
  EXPECT_EQ(toDtos(ymd(2024, 3, 5)), "20240305");
  EXPECT_EQ(toDtos(ymd(987, 11, 30)), "09871130");
  EXPECT_EQ(toDtos(Date{}), "        ");
  EXPECT_EQ(fromDtos("20240305"), ymd(2024, 3, 5));
  // Blanks, an impossible day, seven or nine characters and a letter O in place of a zero all read
  // back as the empty date.
  for (const char* bad : {"        ", "20240231", "2024030", "202403051", "2024O305", ""})
    EXPECT_TRUE(fromDtos(bad).empty()) << '"' << bad << '"';
}

TEST(Date, FormatPutsDigitsIntoTheRuns) {
  struct Case {
    Date d;
    const char* format;
    const char* text;
  };
  // Each d, m and y run, in either case, is filled with that many digits; yy takes the last two
  // digits of the year, so 1905 shows 05. Other characters are copied, and the empty date leaves
  // the runs blank.
  const Case cases[] = {
      {ymd(2024, 3, 5), "dd/mm/yyyy", "05/03/2024"}, {ymd(2024, 3, 5), "dd-mm-yyyy", "05-03-2024"},
      {ymd(2024, 3, 5), "dd/mm/yy", "05/03/24"},     {ymd(2024, 3, 5), "mm/dd/yy", "03/05/24"},
      {ymd(2024, 3, 5), "yyyy.mm.dd", "2024.03.05"}, {ymd(2024, 3, 5), "DD/MM/YYYY", "05/03/2024"},
      {ymd(1905, 12, 31), "dd/mm/yy", "31/12/05"},   {Date{}, "dd/mm/yyyy", "  /  /    "},
      {Date{}, "yyyy.mm.dd", "    .  .  "},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDate(c.d, c.format), c.text) << c.format;
}

TEST(Date, ParseReadsWhatTheFieldHolds) {
  struct Case {
    const char* text;
    const char* format;
    std::optional<Date> result;
  };
  const std::optional<Date> invalid;
  // Two-digit years fall in a window: 00 to 29 become 20xx and 30 to 99 become 19xx, as 29 → 2029
  // and 30 → 1930 show. Blank or empty text is the empty date, which is a value. An impossible,
  // partly blank or malformed text gives no value at all.
  const Case cases[] = {
      {"05/03/2024", "dd/mm/yyyy", ymd(2024, 3, 5)},
      {"05-03-2024", "dd-mm-yyyy", ymd(2024, 3, 5)},
      {"03/05/24", "mm/dd/yy", ymd(2024, 3, 5)},
      {"2024.03.05", "yyyy.mm.dd", ymd(2024, 3, 5)},
      {"01/01/29", "dd/mm/yy", ymd(2029, 1, 1)},
      {"01/01/30", "dd/mm/yy", ymd(1930, 1, 1)},
      {"31/12/99", "dd/mm/yy", ymd(1999, 12, 31)},
      {"05/03/24  ", "dd/mm/yyyy", ymd(2024, 3, 5)},  // a short year in a long run
      {" 5/ 3/2024", "dd/mm/yyyy", ymd(2024, 3, 5)},
      {"05.03.2024", "dd/mm/yyyy", ymd(2024, 3, 5)},  // any separator but a digit
      {"  /  /    ", "dd/mm/yyyy", Date{}},
      {"", "dd/mm/yyyy", Date{}},
      {"31/02/2024", "dd/mm/yyyy", invalid},
      {"29/02/2023", "dd/mm/yyyy", invalid},
      {"05/13/2024", "dd/mm/yyyy", invalid},
      {"05/03/    ", "dd/mm/yyyy", invalid},
      {"0a/03/2024", "dd/mm/yyyy", invalid},
      {"1 /3 /2024", "dd/mm/yyyy", ymd(2024, 3, 1)},
      {"1 1/03/2024", "dd/mm/yyyy", invalid},
      {"0503202400", "dd/mm/yyyy", invalid},
      {"05/03/2024x", "dd/mm/yyyy", invalid},
      {"05/03/2024", "", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" as " + c.format);
    auto got = parseDate(c.text, c.format);
    ASSERT_EQ(got.has_value(), c.result.has_value());
    if (got) {
      // Compares the day fields, which also matches two empty dates.
      EXPECT_EQ(got->day, c.result->day);
    }
  }
}

TEST(Date, FormatAndParseRoundTrip) {
  for (const char* format : {"dd/mm/yyyy", "mm/dd/yy", "yyyy.mm.dd", "dd-mm-yy"}) {
    for (Date d : {ymd(1930, 1, 1), ymd(1999, 12, 31), ymd(2000, 2, 29), ymd(2029, 7, 4), Date{}}) {
      // A yy format only returns the same date for years inside the window, so the dates are taken
      // from 1930 to 2029, plus the empty date.
      auto back = parseDate(formatDate(d, format), format);
      ASSERT_TRUE(back.has_value()) << format;
      EXPECT_EQ(*back, d) << format << ' ' << formatDate(d, format);
    }
  }
}

}  // namespace
}  // namespace pos
