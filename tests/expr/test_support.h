#pragma once
// Test helpers: a NameResolver over a map, and readable Values in messages.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/table/expr/expression.h"

namespace pos {

inline void PrintTo(const Value& v, std::ostream* os) { *os << toLiteral(v); }

namespace testing {

// Keys are "NAME" for the current area and "ALIAS->NAME" for other areas,
// upper case.
class MapResolver : public NameResolver {
 public:
  std::map<std::string, Value> values;
  std::string format = "dd/mm/yyyy";
  std::vector<std::string> asked;  // every lookup, as "ALIAS->NAME" or "NAME"

  std::optional<Value> lookup(std::string_view alias, std::string_view name) override {
    std::string key =
        alias.empty() ? std::string(name) : std::string(alias) + "->" + std::string(name);
    asked.push_back(key);
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::string dateFormat() override { return format; }
};

}  // namespace testing
}  // namespace pos
