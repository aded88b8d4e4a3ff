#pragma once
/// @file
/// Time behind an interface, so that a five-second retry costs nothing in a
/// test and today's date is a fixed day there.
#include <cstdint>

#include <posconsole/date.h>

namespace pos {

/// The time a program waits by and the day it takes as today.
class Clock {
 public:
  /// A clock is used through the interface.
  virtual ~Clock() = default;
  virtual int64_t nowUs() = 0;  ///< microseconds; steady, monotonic
  /// Waits `us` microseconds; nothing when `us` <= 0.
  virtual void sleepUs(int64_t us) = 0;

  /// Today on the local calendar of the machine (not UTC), or the day fixed
  /// with fixToday. This is the wall clock, not the suite's working date.
  Date today() { return fixedToday_.empty() ? localToday() : fixedToday_; }
  /// Makes today() give `d`. An empty date lets the wall clock run again.
  void fixToday(Date d) { fixedToday_ = d; }

 protected:
  /// Today by the machine's wall clock and time zone.
  virtual Date localToday();

 private:
  Date fixedToday_;
};

/// The real time: the system's steady clock.
class SteadyClock : public Clock {
 public:
  /// Microseconds of the steady clock.
  int64_t nowUs() override;
  /// Sleeps; a quit signal caught (AppOptions::signalHandlers) cuts the
  /// sleep short and ends the program.
  void sleepUs(int64_t us) override;
};

/// Time moves only when somebody sleeps or advances it; today is Tuesday,
/// 8 March 2016 until a test fixes another day.
class VirtualClock : public Clock {
 public:
  /// Starts at 0 microseconds on 8 March 2016.
  VirtualClock() { fixToday(Date::fromYmd(2016, 3, 8)); }
  /// The virtual time.
  int64_t nowUs() override { return now_; }
  /// Moves the virtual time on at once; nothing for `us` <= 0.
  void sleepUs(int64_t us) override {
    if (us > 0) now_ += us;
  }
  /// The same as sleepUs(): the time moves on by `us`.
  void advance(int64_t us) { sleepUs(us); }

 private:
  int64_t now_ = 0;
};

}  // namespace pos
