#pragma once
// A list to choose one line from, in a panel of the console: the lines are
// made only when they are shown, so a long list costs what one screen does.
#include <functional>
#include <string>

#include "posconsole.h"

namespace pos {

struct TokoPickList {
  std::string title;    // on the panel's top edge
  std::string heading;  // above the lines
  size_t count = 0;
  std::function<std::string(size_t)> line;  // the line of entry i, from 0
  std::string footer;   // under the lines (keys, or how many more there are)
};

// Up, Down, PgUp, PgDn, Home and End move the bar; Enter gives the entry
// under it, Esc nothing (-1). The screen under the panel is given back.
long tokoPick(Context& ctx, const TokoPickList& list, size_t start = 0);

}  // namespace pos
