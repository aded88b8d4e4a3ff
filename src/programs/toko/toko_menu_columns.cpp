/*
 * Finds the entry nearest to `current` on the same row in the chosen direction. It scans every
 * place and keeps the smallest positive column distance, so on a tie the earliest entry wins.
 */
#include "programs/toko/toko_menu_columns.h"

#include <cstddef>

namespace pos {

int entryBeside(const std::vector<MenuPlace>& places, int current, int direction) {
  // An entry number outside 1..size comes back unchanged.
  if (current < 1 || current > int(places.size())) return current;
  const MenuPlace here = places[std::size_t(current - 1)];
  int best = current, bestDistance = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const MenuPlace p = places[i];
    const int distance = (p.col - here.col) * direction;
    if (p.row != here.row || distance <= 0) continue;
    if (best == current || distance < bestDistance) {
      best = int(i) + 1;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace pos
