#pragma once
// The one key-read choke point: it owns the key buffer, time-outs and hot-key
// bindings, so a bound key runs inside every wait for a key.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <posconsole/clock.h>

namespace pos {

// Where keys come from: the terminal decoder, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to timeoutUs (negative: no limit) for the next key.
  virtual std::optional<int> read(int64_t timeoutUs) = 0;
  // False once no key can come any more (a run without keyboard, a used-up script).
  virtual bool canDeliver() const { return true; }
};

// Keys typed at given (virtual) moments; reading advances the virtual clock.
class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(VirtualClock& clock) : clock_(clock) {}
  void type(int key, int64_t atUs = 0) { script_.push_back({key, atUs}); }
  void type(const std::string& text, int64_t atUs = 0);
  size_t pending() const { return script_.size(); }
  // A wait without limit and no key left throws, so a test never hangs.
  std::optional<int> read(int64_t timeoutUs) override;
  bool canDeliver() const override { return !script_.empty(); }

 private:
  struct Scripted {
    int key;
    int64_t at;
  };
  VirtualClock& clock_;
  std::deque<Scripted> script_;
};

class Keyboard {
 public:
  Keyboard(KeySource& source, Clock& clock) : source_(source), clock_(clock) {}

  // Waits without limit for a key and returns it (bound keys run their handler).
  int wait();
  // Waits up to `seconds`; nullopt when the time ran out. seconds <= 0 takes
  // a key if one is there, running a bound key's handler like any wait.
  std::optional<int> wait(double seconds);
  // The same wait, but every key ends it, bound or not: no handler runs.
  std::optional<int> waitAnyKey(double seconds);
  // Takes a key if one is there, without waiting. A poll is no wait: a bound
  // key is returned like any other and its handler does not run.
  std::optional<int> poll();
  // A poll made by a loop that runs until a key comes: when no key can ever
  // come (no keyboard and nothing buffered) it fails as a wait without limit.
  std::optional<int> pollForKey();
  int lastKey() const { return lastKey_; }
  void clear();
  void put(int key) { buffer_.push_back(key); }
  // A key read and not used, given back to be read first again.
  void putBack(int key) { buffer_.push_front(key); }
  void put(const std::string& text);
  bool hasPending() const { return !buffer_.empty(); }

  // Hot keys: a bound key read inside any wait runs the dispatcher with the
  // routine's name instead of being returned.
  void bind(int key, std::string routine);
  void unbind(int key);
  std::optional<std::string> binding(int key) const;
  void setDispatcher(std::function<void(const std::string& routine, int key)> d) {
    dispatcher_ = std::move(d);
  }
  // The upper-case name of the variable a form field is reading ("" outside
  // form input): a hot key's handler gets it as its third argument.
  void setReading(std::string name) { reading_ = std::move(name); }
  const std::string& reading() const { return reading_; }
  // Run before every blocking read (the console presents the screen here).
  void setBeforeWait(std::function<void()> f) { beforeWait_ = std::move(f); }

  Clock& clock() { return clock_; }

 private:
  std::optional<int> next(int64_t timeoutUs);
  bool dispatchIfBound(int key);
  std::optional<int> timedWait(double seconds, bool runHandlers);

  KeySource& source_;
  Clock& clock_;
  std::deque<int> buffer_;
  int lastKey_ = 0;
  std::map<int, std::string> bindings_;
  std::function<void(const std::string&, int)> dispatcher_;
  std::function<void()> beforeWait_;
  std::string reading_;
};

// Key codes the toolkit uses.
namespace key {
constexpr int Enter = 13, Esc = 27, Backspace = 8, Tab = 9, ShiftTab = 271;
constexpr int Up = 5, Down = 24, Left = 19, Right = 4, Home = 1, End = 6;
constexpr int PgUp = 18, PgDn = 3, Ins = 22, Del = 7;
constexpr int CtrlLeft = 26, CtrlRight = 2, CtrlHome = 29, CtrlEnd = 23;
constexpr int CtrlPgUp = 31, CtrlPgDn = 30;
constexpr int F1 = 28, F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F8 = -7,
              F9 = -8, F10 = -9, F11 = -40, F12 = -41;
constexpr int ShiftF1 = -10, CtrlF1 = -20, AltF1 = -30, AltF2 = -31;
}  // namespace key

}  // namespace pos
