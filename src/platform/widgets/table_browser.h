#pragma once
// The table browser: the records of the current work area, in its
// controlling order and under its filter, one line each inside a window,
// with headings above; read only, no locks.
//
// Columns: an expression (fields, variables, built-in functions and the
// program's public routines by name; the browsed area is selected again
// before every cell is read, so a routine that selects another area does no
// harm), a heading (";" starts a second line) and a picture. A column is as
// wide as its longest heading line and its first value shown (a single field:
// its field width). Columns are separated by │; the headings by a ─ line
// with ┼ under the separators. The current cell is drawn in the bar colour
// of the light-bar menu. Nothing is written outside the window; columns that
// do not fit are reached by moving or panning to them.
//
// Keys handled: Up, Down, PgUp, PgDn, Ctrl+PgUp (first record), Ctrl+PgDn
// (straight to the index's last entry), Left, Right, Home and End (first and
// last column on the screen), Ctrl+Left and Ctrl+Right (pan one column),
// Ctrl+Home and Ctrl+End (first and last column). Only the rows on the
// screen are read.
//
// The key handler is a routine called by name with (mode, column number from
// 1), with the highlighted record current:
//   each time the key buffer runs empty: 3 for an empty view, else 1 when a
//   key met the top of the list since the last such call, 2 when one met the
//   bottom, else 0 (idle);
//   4 for any key the browser does not handle (every key in an empty view);
//   the key is then the keyboard's last key.
// It returns 0 to end the browse, 1 to go on, 2 to re-read every shown row
// and go on. After 2 the record the handler made current stays current and
// highlighted on the same screen row, with its neighbours in the order then
// controlling; at end of file the last record is taken instead, and a record
// the filter rejects gives way to the next one it passes (or the last). Keys
// bound to hot keys run their routine in the wait and never reach the
// handler. On return the browsed area is selected, on the record the handler
// left current.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/context.h"

namespace pos {

struct BrowseColumn {
  std::string expression;
  std::string heading;
  std::string picture;
};

struct BrowseWindow {
  int top, left, bottom, right;  // inclusive; at least 3 rows
};

void browseTable(Context& ctx, const BrowseWindow& window, const std::vector<BrowseColumn>& columns,
                 std::string_view keyHandler);

}  // namespace pos
