#pragma once
/// @file
/// The one key-read choke point: it owns the key buffer, time-outs and hot-key
/// bindings, so a bound key runs inside every wait for a key.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <posconsole/clock.h>

namespace pos {

/// Where keys come from: the terminal decoder, or a script in tests.
class KeySource {
 public:
  /// A source is used through the interface.
  virtual ~KeySource() = default;
  /// Waits up to timeoutUs (negative: no limit) for the next key.
  virtual std::optional<int> read(int64_t timeoutUs) = 0;
  /// False once no key can come any more (a run without keyboard, a used-up script).
  virtual bool canDeliver() const { return true; }
};

/// Keys typed at given (virtual) moments; reading advances the virtual clock.
class ScriptedKeys : public KeySource {
 public:
  /// Keys read against `clock`, which the reads move on.
  explicit ScriptedKeys(VirtualClock& clock) : clock_(clock) {}
  /// Adds `key` to the script, typed at `atUs` on the virtual clock; a read
  /// after that moment gets it at once.
  void type(int key, int64_t atUs = 0) { script_.push_back({key, atUs}); }
  /// Adds each byte of `text` as a key, all typed at `atUs`.
  void type(const std::string& text, int64_t atUs = 0);
  /// How many scripted keys are still to be read.
  size_t pending() const { return script_.size(); }
  /// The next scripted key, the clock moved on to its moment; nullopt (the
  /// timeout passed on the clock) when it comes later.
  /// A wait without limit and no key left throws, so a test never hangs.
  std::optional<int> read(int64_t timeoutUs) override;
  /// True while scripted keys are left.
  bool canDeliver() const override { return !script_.empty(); }

 private:
  struct Scripted {
    int key;
    int64_t at;
  };
  VirtualClock& clock_;
  std::deque<Scripted> script_;
};

/// The program's keyboard: the key buffer in front of a KeySource, timed
/// waits on a Clock, and the hot-key bindings.
class Keyboard {
 public:
  /// Reads keys from `source` (after the buffer), timing waits by `clock`.
  Keyboard(KeySource& source, Clock& clock) : source_(source), clock_(clock) {}

  /// Waits without limit for a key and returns it (bound keys run their handler).
  /// A source that can give no more keys (no keyboard, a used-up script)
  /// throws pos::Error here.
  int wait();
  /// Waits up to `seconds`; nullopt when the time ran out. seconds <= 0 takes
  /// a key if one is there, running a bound key's handler like any wait.
  std::optional<int> wait(double seconds);
  /// The same wait, but every key ends it, bound or not: no handler runs.
  std::optional<int> waitAnyKey(double seconds);
  /// Takes a key if one is there, without waiting. A poll is no wait: a bound
  /// key is returned like any other and its handler does not run.
  std::optional<int> poll();
  /// A poll made by a loop that runs until a key comes: when no key can ever
  /// come (no keyboard and nothing buffered) it fails as a wait without limit.
  std::optional<int> pollForKey();
  /// The key the last wait or poll returned; 0 before any.
  int lastKey() const { return lastKey_; }
  /// Drops the buffered keys and those the source has ready.
  void clear();
  /// Adds `key` to the end of the buffer, as if typed.
  void put(int key) { buffer_.push_back(key); }
  /// A key read and not used, given back to be read first again.
  void putBack(int key) { buffer_.push_front(key); }
  /// Adds each byte of `text` to the end of the buffer, as if typed.
  void put(const std::string& text);
  /// Whether keys wait in the buffer (the source is not asked).
  bool hasPending() const { return !buffer_.empty(); }

  /// Binds `key` to `routine`, replacing an earlier binding. Hot keys: a
  /// bound key read inside any wait runs the dispatcher with the routine's
  /// name instead of being returned.
  void bind(int key, std::string routine);
  /// Makes `key` an ordinary key again.
  void unbind(int key);
  /// The routine `key` is bound to; nullopt when it is not bound.
  std::optional<std::string> binding(int key) const;
  /// What a bound key runs, with the routine's name and the key;
  /// installHotKeyDispatcher() sets the toolkit's. Without one, bound keys
  /// are returned like others.
  void setDispatcher(std::function<void(const std::string& routine, int key)> d) {
    dispatcher_ = std::move(d);
  }
  /// The upper-case name of the variable a form field is reading ("" outside
  /// form input): a hot key's handler gets it as its third argument.
  void setReading(std::string name) { reading_ = std::move(name); }
  /// The name setReading() gave.
  const std::string& reading() const { return reading_; }
  /// Run before every blocking read (the console presents the screen here).
  void setBeforeWait(std::function<void()> f) { beforeWait_ = std::move(f); }

  /// The clock the waits are timed by.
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

/// Key codes the toolkit uses, as the suite's programs number keys (and
/// bind them as hot keys). A printable key is its byte.
namespace key {
/// Enter, Esc, Backspace, Tab and Shift+Tab.
/// @{
constexpr int Enter = 13, Esc = 27, Backspace = 8, Tab = 9, ShiftTab = 271;
/// @}
/// The arrow keys, Home and End.
/// @{
constexpr int Up = 5, Down = 24, Left = 19, Right = 4, Home = 1, End = 6;
/// @}
/// Page Up, Page Down, Insert and Delete.
/// @{
constexpr int PgUp = 18, PgDn = 3, Ins = 22, Del = 7;
/// @}
/// Ctrl with an arrow, Home or End.
/// @{
constexpr int CtrlLeft = 26, CtrlRight = 2, CtrlHome = 29, CtrlEnd = 23;
/// @}
/// Ctrl with Page Up or Page Down.
/// @{
constexpr int CtrlPgUp = 31, CtrlPgDn = 30;
/// @}
/// The function keys F1 to F12.
/// @{
constexpr int F1 = 28, F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F8 = -7,
              F9 = -8, F10 = -9, F11 = -40, F12 = -41;
/// @}
/// F1 with Shift, Ctrl or Alt, and Alt+F2.
/// @{
constexpr int ShiftF1 = -10, CtrlF1 = -20, AltF1 = -30, AltF2 = -31;
/// @}
}  // namespace key

}  // namespace pos
