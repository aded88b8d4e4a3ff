/*
 * Maps routine names to functions and summaries, ignoring ASCII case, and calls each routine
 * inside a variable frame named after it. call throws for an unknown name. tryCall catches any
 * RtError and returns it as a status value instead.
 */
#include "platform/runtime/routines.h"

#include "platform/runtime/context.h"
#include "platform/runtime/error.h"

namespace pos {

namespace {
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}
}  // namespace

void Registry::add(std::string_view name, RoutineFn fn, std::string summary) {
  // Adding a name already present, in any case, replaces its entry.
  routines_[upper(name)] = Entry{std::move(fn), std::move(summary)};
}

bool Registry::has(std::string_view name) const { return routines_.count(upper(name)) != 0; }

Value Registry::call(Context& ctx, std::string_view name, const Args& args) const {
  auto it = routines_.find(upper(name));
  if (it == routines_.end())
    throw RtError("Undefined routine: " + upper(name), "call", upper(name)).as(ErrorKind::UnknownRoutine);
  FrameGuard frame(ctx.vars, it->first);
  try {
    return it->second.fn(ctx, args);
  } catch (RtError& e) {
    // Decided after its way out, the error still names where it happened.
    if (e.callChain.empty()) e.callChain = ctx.vars.callChain();
    throw;
  }
}

Result<Value> Registry::tryCall(Context& ctx, std::string_view name, const Args& args) const {
  try {
    return call(ctx, name, args);
  } catch (const RtError& e) {
    return Status::of(e);
  }
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : routines_) out.push_back(n);
  return out;
}

std::string Registry::summary(std::string_view name) const {
  auto it = routines_.find(upper(name));
  return it == routines_.end() ? std::string() : it->second.summary;
}

}  // namespace pos
