#pragma once
// Names in an index key are the fields of the table open in the current
// area, nothing else: a variable of the same name must not make an index
// fit another table, nor give a key a value the records do not hold.
#include <optional>
#include <string_view>

#include "platform/table/expr/expression.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"

namespace pos {

class CurrentAreaFields : public NameResolver {
 public:
  explicit CurrentAreaFields(Workspace& ws) : ws_(ws) {}
  std::optional<Value> lookup(std::string_view, std::string_view name) override {
    return ws_.area(ws_.current())->findField(name);
  }

 private:
  Workspace& ws_;
};

}  // namespace pos
