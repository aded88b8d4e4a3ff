#pragma once
// The shop's console: its main screen, the menu and what each entry does,
// on a runtime whose tables are those of the shop folder (the current one).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "programs/toko/toko_settings.h"
#include "posconsole.h"

namespace pos {

// Hands the settings to the routines as their caller's variables, binds the
// suite's hot keys and opens the shop's tables. Empty, or why not.
std::string prepareToko(Context& ctx, const TokoSettings& settings);

// The menu until Esc is confirmed.
void runTokoMenu(Context& ctx, const TokoSettings& settings);

// The entries that are more than one routine.
void tokoItemLookup(Context& ctx);
// The record whose code (M_SKU) or else barcode (M_URT) is exactly the
// text, 0 when none. Indexes are chosen by their key: the folder decides
// their order.
uint32_t tokoItemRecord(Context& ctx, const std::string& typed);
// The record of the item a clerk typed (code, barcode or part of a name),
// chosen from a list when several match; 0 when none does, nullopt when
// the list was left with Esc.
std::optional<uint32_t> tokoFindItem(Context& ctx, const std::string& typed);
// The price, or the shop stock counted, of the item at `record` of Mastpos
// changed under its lock, with a record in the trail.
void tokoChangePrice(Context& ctx, uint32_t record, const std::string& sku);
void tokoStockCount(Context& ctx, uint32_t record, const std::string& sku);
// The menu's entries for them: the item asked first.
void tokoStockCountEntry(Context& ctx);
// The price list; the item under its cursor when it ended with Esc gets
// its label or its price change.
void tokoPriceList(Context& ctx, const std::string& printer);
// The price changes of an item or of a day, from the trail.
void tokoPriceHistory(Context& ctx);
void tokoLabels(Context& ctx, const std::string& printer);
void tokoCategoryBatch(Context& ctx);
// The category batch's count per code as rows of a table: code, items and a
// bar of its share, in two columns.
std::vector<std::string> codeShareRows(const std::map<std::string, long>& counts);
void tokoTableCare(Context& ctx);

// Opens the shop's tables again after an entry that closed them.
void reopenTokoTables(Context& ctx);

// What keeps the current folder from being a shop ("MASTPOS.dbf ... is not
// there"), or "".
std::string tokoShopMissing();
// True when the folder holds every table of `files` (base names); else the
// message box names the first one missing and the answer is false.
bool tokoTablesThere(Context& ctx, const std::vector<std::string>& files);
// The tables a routine the console calls by name needs (none: {}).
std::vector<std::string> tokoTablesOf(const std::string& routine);

// A print that failed (the printer refused or could not be written) is told
// in the message box; the console goes on. Other errors pass.
bool tokoPrintFailed(Context& ctx, const RtError& e);

// A routine by name; its errors go through the error handling, which has
// told the user, and give NIL.
Value callRoutine(Context& ctx, const char* routine, const Args& args = {});

// A field's text without the blanks around it.
std::string trimmed(std::string s);

// The columns inside the main screen's frame, which an entry's panel
// empties on its rows.
inline constexpr int kPanelLeft = 1, kPanelRight = 78;
// The screen layer for an entry's panel on rows top to bottom (WOPEN over
// the frame's whole width); WCLOSE gives the menu back.
void openTokoPanel(Context& ctx, int top, int bottom);
// An entry's panel: its rows emptied across the frame, a single-line box,
// the title on its top edge at `titleColumn`.
void drawTokoPanel(Screen& scr, int top, int left, int bottom, int right, int titleColumn,
                   const std::string& title);

}  // namespace pos
