#pragma once
// Reading the cells of one browse row: column expressions evaluated over the
// browsed area's current record, with the program's variables and routines.
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/context.h"
#include "platform/table/expr/expression.h"
#include "platform/widgets/table_browser.h"

namespace pos {

class BrowseCells {
 public:
  BrowseCells(Context& ctx, int area, const std::vector<BrowseColumn>& columns);

  size_t size() const { return columns_.size(); }
  // The cells of the area's current record, as the pictures show them.
  std::vector<std::string> read();
  // A single field's width, when the column is one field; 0 otherwise.
  int fieldWidth(size_t i) const { return columns_[i].fieldWidth; }
  // True once a number was shown in the column (right-aligned heading).
  bool numeric(size_t i) const { return columns_[i].numeric; }

 private:
  struct Column {
    Expression expr;
    std::string picture;
    int fieldWidth = 0;
    bool numeric = false;
  };
  Context& ctx_;
  int area_;
  std::vector<Column> columns_;
};

}  // namespace pos
