#pragma once
// Time behind an interface, so that a five-second retry costs nothing in a test.
#include <cstdint>

namespace pos {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t nowUs() = 0;  // steady, monotonic
  virtual void sleepUs(int64_t us) = 0;
};

class SteadyClock : public Clock {
 public:
  int64_t nowUs() override;
  void sleepUs(int64_t us) override;
};

// Time moves only when somebody sleeps or advances it.
class VirtualClock : public Clock {
 public:
  int64_t nowUs() override { return now_; }
  void sleepUs(int64_t us) override {
    if (us > 0) now_ += us;
  }
  void advance(int64_t us) { sleepUs(us); }

 private:
  int64_t now_ = 0;
};

}  // namespace pos
