#pragma once
/// @file
/// Variables of dynamic scope. Public variables live until the end; private
/// ones belong to the routine frame that created them and are released when it
/// returns. Assigning a name the current routine did not create updates the
/// nearest caller's variable of that name (or a public one), otherwise creates
/// a private variable of the current frame. Names match without regard to case.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <posconsole/value.h>

namespace pos {

/// A program's variables: the public ones and a frame of private ones per
/// routine call (see the file's description).
class Variables {
 public:
  /// No variables; only the program's own frame, named MAIN.
  Variables();

  /// Starts the frame of a call of `routine`. Frames follow routine calls;
  /// the bottom frame is the program's own.
  void pushFrame(std::string routine);
  /// Ends the current frame, its private variables released; the bottom
  /// frame stays.
  void popFrame();
  /// How many frames there are, the bottom one counted.
  size_t depth() const { return frames_.size(); }
  std::vector<std::string> callChain() const;  ///< the frames' routines, innermost first

  /// Creates (or resets) a private variable in the current frame, shadowing callers'.
  void declarePrivate(std::string_view name, Value v = {});
  /// Creates a public variable if none exists; keeps its value otherwise.
  void declarePublic(std::string_view name, Value v = {});
  /// Gives the nearest visible variable of that name the value, or creates
  /// a private one in the current frame.
  void assign(std::string_view name, Value v);
  /// Releases the nearest visible variable of that name.
  void release(std::string_view name);

  /// Whether a variable of that name is visible.
  bool exists(std::string_view name) const;
  /// The nearest visible variable's value. Reading a variable that does not
  /// exist is an error for the general error handling: a pos::Error of kind
  /// MissingVariable (Retry and Default allowed).
  const Value& get(std::string_view name) const;
  /// The nearest visible variable's value; nullopt when there is none.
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

/// Pushes a frame for the lifetime of a routine call.
class FrameGuard {
 public:
  /// Starts the frame of a call of `routine` in `v`.
  FrameGuard(Variables& v, std::string routine) : v_(v) { v_.pushFrame(std::move(routine)); }
  /// Ends the frame.
  ~FrameGuard() { v_.popFrame(); }
  /// One guard per frame.
  FrameGuard(const FrameGuard&) = delete;
  /// One guard per frame.
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  Variables& v_;
};

}  // namespace pos
