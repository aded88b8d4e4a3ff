#pragma once
// Variables of dynamic scope. Public variables live until the end; private
// ones belong to the routine frame that created them and are released when it
// returns. Assigning a name the current routine did not create updates the
// nearest caller's variable of that name (or a public one), otherwise creates
// a private variable of the current frame. Names match without regard to case.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <posconsole/value.h>

namespace pos {

class Variables {
 public:
  Variables();

  // Frames follow routine calls; the bottom frame is the program's own.
  void pushFrame(std::string routine);
  void popFrame();
  size_t depth() const { return frames_.size(); }
  std::vector<std::string> callChain() const;  // innermost first

  // Creates (or resets) a private variable in the current frame, shadowing callers'.
  void declarePrivate(std::string_view name, Value v = {});
  // Creates a public variable if none exists; keeps its value otherwise.
  void declarePublic(std::string_view name, Value v = {});
  void assign(std::string_view name, Value v);
  // Releases the nearest visible variable of that name.
  void release(std::string_view name);

  bool exists(std::string_view name) const;
  // Reading a variable that does not exist is an error for the general error handling.
  const Value& get(std::string_view name) const;
  std::optional<Value> find(std::string_view name) const;

 private:
  static std::string key(std::string_view name);
  Value* lookup(const std::string& k);
  const Value* lookup(const std::string& k) const;

  struct Frame {
    std::string routine;
    std::map<std::string, Value> vars;
  };
  std::vector<Frame> frames_;
  std::map<std::string, Value> publics_;
};

// Pushes a frame for the lifetime of a routine call.
class FrameGuard {
 public:
  FrameGuard(Variables& v, std::string routine) : v_(v) { v_.pushFrame(std::move(routine)); }
  ~FrameGuard() { v_.popFrame(); }
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  Variables& v_;
};

}  // namespace pos
