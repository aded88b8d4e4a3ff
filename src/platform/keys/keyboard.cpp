/*
 * Keyboard serves keys first from its own buffer and then from its key source. Keys that have a
 * binding are passed to the dispatcher and are not returned, and lastKey_ records the last key
 * returned. ScriptedKeys replays a key script against a virtual clock, so timed waits finish
 * without real delay.
 */
#include "platform/keys/keyboard.h"

#include "platform/runtime/error.h"

namespace pos {

void ScriptedKeys::type(const std::string& text, int64_t atUs) {
  for (unsigned char c : text) type(int(c), atUs);
}

// Example: now 100, next key at 500, timeout 300. Since 500 > 400, the clock moves to 400 and
// nothing is returned; a second call with 300 advances 100 and returns the key. A negative timeout
// waits for the next key whatever its time.
std::optional<int> ScriptedKeys::read(int64_t timeoutUs) {
  int64_t now = clock_.nowUs();
  if (script_.empty()) {
    if (timeoutUs < 0) throw RtError("Waiting for a key, but the key script is used up", "wait key");
    clock_.advance(timeoutUs);
    return std::nullopt;
  }
  const Scripted s = script_.front();
  if (s.at <= now || timeoutUs < 0 || s.at <= now + timeoutUs) {
    if (s.at > now) clock_.advance(s.at - now);
    script_.pop_front();
    return s.key;
  }
  clock_.advance(timeoutUs);
  return std::nullopt;
}

std::optional<int> Keyboard::next(int64_t timeoutUs) {
  if (!buffer_.empty()) {
    int k = buffer_.front();
    buffer_.pop_front();
    return k;
  }
  // The hook runs only when the buffer is empty, that is, just before the source may block.
  if (beforeWait_) beforeWait_();
  return source_.read(timeoutUs);
}

bool Keyboard::dispatchIfBound(int key) {
  auto it = bindings_.find(key);
  if (it == bindings_.end() || !dispatcher_) return false;
  // The routine name is copied so the handler's own rebind cannot change what is dispatched.
  std::string routine = it->second;  // the handler may rebind its own key
  dispatcher_(routine, key);
  return true;
}

int Keyboard::wait() {
  for (;;) {
    int k = *next(-1);
    if (dispatchIfBound(k)) continue;
    lastKey_ = k;
    return k;
  }
}

std::optional<int> Keyboard::timedWait(double seconds, bool runHandlers) {
  // The deadline is fixed at entry, so time spent in handlers counts against it. A spent deadline
  // still makes one zero-timeout read.
  const int64_t deadline = clock_.nowUs() + int64_t(seconds * 1e6);
  for (;;) {
    int64_t remaining = deadline - clock_.nowUs();
    auto k = next(remaining > 0 ? remaining : 0);
    if (!k) return std::nullopt;
    if (runHandlers && dispatchIfBound(*k)) continue;
    lastKey_ = *k;
    return k;
  }
}

std::optional<int> Keyboard::wait(double seconds) { return timedWait(seconds, true); }

std::optional<int> Keyboard::waitAnyKey(double seconds) { return timedWait(seconds, false); }

// No bindings are run here, unlike wait.
std::optional<int> Keyboard::poll() {
  auto k = next(0);
  if (k) lastKey_ = *k;
  return k;
}

std::optional<int> Keyboard::pollForKey() {
  // Throws instead of polling forever once nothing is buffered and the source can deliver nothing
  // more.
  if (buffer_.empty() && !source_.canDeliver())
    throw RtError("Waiting for a key, but no key can come any more", "wait for a key");
  return poll();
}

void Keyboard::clear() {
  buffer_.clear();
  // Reads with zero timeout until none is returned, dropping keys already queued in the source.
  while (source_.read(0)) {
  }
}

void Keyboard::put(const std::string& text) {
  // Buffered bytes bypass the source but still trigger bindings when wait reads them.
  for (unsigned char c : text) buffer_.push_back(int(c));
}

void Keyboard::bind(int key, std::string routine) { bindings_[key] = std::move(routine); }

void Keyboard::unbind(int key) { bindings_.erase(key); }

std::optional<std::string> Keyboard::binding(int key) const {
  auto it = bindings_.find(key);
  if (it == bindings_.end()) return std::nullopt;
  return it->second;
}

}  // namespace pos
