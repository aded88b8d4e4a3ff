// Today's date comes from the local calendar, not UTC, and a fixed day wins.
#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace pos {
namespace {

Date utcShifted(int hours) {
  std::time_t t = std::time(nullptr) + hours * 3600;
  std::tm u{};
  gmtime_r(&t, &u);
  return Date::fromYmd(u.tm_year + 1900, u.tm_mon + 1, u.tm_mday);
}

TEST(WallClock, TodayIsTheLocalDateInZonesOnBothSidesOfUtc) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // 14 hours ahead and 12 behind: on every day at least one differs from UTC.
  for (auto [zone, hours] : {std::pair{"<+14>-14", 14}, {"<-12>+12", -12}}) {
    setenv("TZ", zone, 1);
    tzset();
    SteadyClock clock;
    EXPECT_EQ(clock.today().day, utcShifted(hours).day) << zone;
  }
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(WallClock, FixedDayWinsAndAnEmptyOneLetsTheClockRunAgain) {
  SteadyClock clock;
  const Date real = clock.today();
  clock.fixToday(Date::fromYmd(2030, 12, 31));
  EXPECT_EQ(clock.today(), Date::fromYmd(2030, 12, 31));
  clock.fixToday(Date{});
  EXPECT_EQ(clock.today(), real);
  EXPECT_EQ(VirtualClock().today(), Date::fromYmd(2016, 3, 8));
}

}  // namespace
}  // namespace pos
