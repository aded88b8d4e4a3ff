#pragma once
// Time behind an interface, so that a five-second retry costs nothing in a
// test and today's date is a fixed day there.
#include <cstdint>

#include <posconsole/date.h>

namespace pos {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowUs() = 0;  // steady, monotonic
  virtual void sleepUs(int64_t us) = 0;

  // Today on the local calendar of the machine (not UTC), or the day fixed
  // with fixToday. This is the wall clock, not the suite's working date.
  Date today() { return fixedToday_.empty() ? localToday() : fixedToday_; }
  // An empty date lets the wall clock run again.
  void fixToday(Date d) { fixedToday_ = d; }

 protected:
  virtual Date localToday();

 private:
  Date fixedToday_;
};

class SteadyClock : public Clock {
 public:
  int64_t nowUs() override;
  void sleepUs(int64_t us) override;
};

// Time moves only when somebody sleeps or advances it; today is Tuesday,
// 8 March 2016 until a test fixes another day.
class VirtualClock : public Clock {
 public:
  VirtualClock() { fixToday(Date::fromYmd(2016, 3, 8)); }
  int64_t nowUs() override { return now_; }
  void sleepUs(int64_t us) override {
    if (us > 0) now_ += us;
  }
  void advance(int64_t us) { sleepUs(us); }

 private:
  int64_t now_ = 0;
};

}  // namespace pos
