#pragma once
// The menu's entries stand in columns: Left and Right cross to the entry on
// the same row of the next column, where the light bar's own Left and Right
// would only step through the list.
#include <vector>

namespace pos {

struct MenuPlace {
  int row, col;
};

// The entry (from 1) nearest to `current` on its row toward `direction`
// (-1 left, +1 right); `current` itself when there is none that way.
int entryBeside(const std::vector<MenuPlace>& places, int current, int direction);

}  // namespace pos
