#pragma once
/// @file
/// Routines callable by name. Each public routine is an ordinary C++ function;
/// its module registers an adapter that takes positional Values. Calling
/// through the registry pushes a variable frame, so what the routine creates
/// privately is released when it returns.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <posconsole/error.h>
#include <posconsole/value.h>

namespace pos {

struct Context;

/// Positional arguments; size() is how many the caller passed.
using Args = std::vector<Value>;
/// A routine as registered: the context and the arguments in, a value out
/// (NIL when it returns nothing); failures are thrown as pos::Error.
using RoutineFn = std::function<Value(Context&, const Args&)>;

/// The routines callable by name. Names match in any letter case.
class Registry {
 public:
  /// Registers `fn` under `name`, with a one-line summary for listings;
  /// replaces a routine of that name.
  void add(std::string_view name, RoutineFn fn, std::string summary = {});
  /// Whether a routine of that name is registered.
  bool has(std::string_view name) const;
  /// Calls the routine in a variable frame of its own and returns its value.
  /// Unknown names are an error for the general error handling: a pos::Error
  /// of kind UnknownRoutine. An error the routine throws is thrown on, the
  /// call chain noted in it.
  Value call(Context& ctx, std::string_view name, const Args& args) const;
  /// The same, with any failure (an unknown routine, an argument of the
  /// wrong kind, a table it cannot use) handed back as the Status.
  Result<Value> tryCall(Context& ctx, std::string_view name, const Args& args) const;
  /// The registered names, upper case, sorted.
  std::vector<std::string> names() const;
  /// The summary given to add(); "" for an unknown name.
  std::string summary(std::string_view name) const;

 private:
  struct Entry {
    RoutineFn fn;
    std::string summary;
  };
  std::map<std::string, Entry> routines_;
};

/// Argument i (from 0) or NIL when the caller passed fewer.
inline const Value& arg(const Args& a, size_t i) {
  static const Value nil;
  return i < a.size() ? a[i] : nil;
}

}  // namespace pos
