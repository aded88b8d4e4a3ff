/*
 * Holds variables in a stack of routine frames above a table of publics, all keyed by upper-cased
 * name. Lookups search the frames from newest to oldest and then fall back to the publics, so a
 * private variable hides a public with the same name. The bottom frame, MAIN, is never popped, so
 * frames_.back() always exists.
 */
#include "platform/runtime/variables.h"

#include "platform/runtime/error.h"

namespace pos {

Variables::Variables() { frames_.push_back({"MAIN", {}}); }

std::string Variables::key(std::string_view name) {
  std::string k(name);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return k;
}

void Variables::pushFrame(std::string routine) { frames_.push_back({std::move(routine), {}}); }

void Variables::popFrame() {
  if (frames_.size() > 1) frames_.pop_back();
}

std::vector<std::string> Variables::callChain() const {
  std::vector<std::string> out;
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) out.push_back(it->routine);
  return out;
}

void Variables::declarePrivate(std::string_view name, Value v) {
  frames_.back().vars[key(name)] = std::move(v);
}

void Variables::declarePublic(std::string_view name, Value v) {
  // try_emplace keeps an existing public's value, so declaring it again does not reset it.
  publics_.try_emplace(key(name), std::move(v));
}

Value* Variables::lookup(const std::string& k) {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    auto f = it->vars.find(k);
    if (f != it->vars.end()) return &f->second;
  }
  auto p = publics_.find(k);
  return p == publics_.end() ? nullptr : &p->second;
}

const Value* Variables::lookup(const std::string& k) const {
  return const_cast<Variables*>(this)->lookup(k);
}

void Variables::assign(std::string_view name, Value v) {
  std::string k = key(name);
  if (Value* existing = lookup(k)) {
    *existing = std::move(v);
    return;
  }
  // A name found nowhere is created as a private of the current frame, not as a public.
  frames_.back().vars[k] = std::move(v);
}

void Variables::release(std::string_view name) {
  std::string k = key(name);
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    // Only the nearest binding is removed; a hidden outer one, or the public, then becomes visible
    // again.
    if (it->vars.erase(k)) return;
  }
  publics_.erase(k);
}

bool Variables::exists(std::string_view name) const { return lookup(key(name)) != nullptr; }

const Value& Variables::get(std::string_view name) const {
  if (const Value* v = lookup(key(name))) return *v;
  throw RtError("Variable does not exist: " + std::string(name), "read variable", std::string(name),
                true, true).as(ErrorKind::MissingVariable);
}

std::optional<Value> Variables::find(std::string_view name) const {
  if (const Value* v = lookup(key(name))) return *v;
  return std::nullopt;
}

}  // namespace pos
