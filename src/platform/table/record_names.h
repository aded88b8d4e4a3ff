#pragma once
// Names in key and filter expressions: fields of one record buffer of an
// area; alias-> reaches the current record of another area; other names go
// to the workspace's fallback (variables) when one is set.
#include <optional>
#include <string>
#include <string_view>

#include "platform/table/expr/expression.h"

namespace pos {

class WorkArea;

class RecordNames : public NameResolver {
 public:
  RecordNames(const WorkArea& area, const char* record) : area_(area), record_(record) {}
  std::optional<Value> lookup(std::string_view alias, std::string_view name) override;
  std::string dateFormat() override;

 private:
  const WorkArea& area_;
  const char* record_;
};

}  // namespace pos
