#pragma once
// Selects the caller's work area again on every way out of a lookup.
#include "platform/table/workspace.h"

namespace pos {

class AreaRestore {
 public:
  explicit AreaRestore(Workspace& ws) : ws_(ws), area_(ws.current()) {}
  ~AreaRestore() { ws_.select(area_); }
  AreaRestore(const AreaRestore&) = delete;
  AreaRestore& operator=(const AreaRestore&) = delete;

 private:
  Workspace& ws_;
  int area_;
};

}  // namespace pos
