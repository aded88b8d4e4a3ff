#pragma once
// DAFHRG, the price list on F6: a full-screen, read-only browse of the items
// of MASTPOS whose M_PAKAI begins with "1" (name and size, normal price, shop
// stock through SEEKSTKT, code) in MASTPOS2 order, with F1 to search by code
// or name. Enter starts the list again from the top; Esc returns 0 and hands
// the item under the cursor to the caller: SKU (M_SKU) and BARCO (the first
// 13 characters of M_URT). Every table of every work area is closed at the
// end, the caller's too. F121CEK is the browser's key handler.
//
// Tables: indistk in area 8 (indexes indistk, indistk1, indistk2) and, in
// area 1, MASTPOS of the current folder or, when the caller's MASTER begins
// with "TOKO", of the folder in its direk (indexes MASTPOS1, 2, 4). MASTER,
// direk and invoice are the caller's; a missing one counts as empty text.
//
// Decided, and mended where the routine of old went wrong:
// - A caller's table already open under the alias indistk or MASTPOS in
//   another area is closed first, so each alias names one area for the
//   lookups (the end would close it anyway).
// - When a table cannot be opened, the tables are closed and the files marked
//   as of old (and the message shown for the item master), but the outer
//   layer is popped, the colour restored and F6 bound again, so that the
//   caller's screen comes back and the list can be opened again later, as the
//   message asks. The result is NIL.
// - When no item passes the filter the browse shows its empty window; Esc
//   ends it (returning the blank SKU and BARCO of the end of file), Enter
//   shows it again.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

Value DAFHRG(Context& ctx);
int F121CEK(Context& ctx, int mode, int column);

// The block letters DAFTAR HARGA, rows 3 to 6 at column 15 ('X' for byte B2).
inline constexpr const char* kPriceListBanner[4] = {
    "XX..XXX.XXX.XXX.XXX.XXX.....X.X.XXX.XXX..XXXX.XXX",
    "X.X.X.X.X....X..X.X.X.X.....X.X.X.X.X.X..X....X.X",
    "X.X.XXX.XX...X..XXX.XXX.....XXX.XXX.XXX..XXXX.XXX",
    "XX..X.X.X....X..X.X.X..X....X.X.X.X.X..X.XXXX.X.X",
};

void registerPriceListRoutines(Registry& r);

}  // namespace pos
