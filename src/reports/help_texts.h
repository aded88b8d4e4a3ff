#pragma once
// The texts of the two help screens, as data: the printer help (F7) and the
// stock help (F10), whose rows name dates worked out from today.
#include <string>
#include <vector>

#include "platform/value/date.h"

namespace pos {

struct HelpRow {
  int row;
  std::string text;  // already padded or composed to its full width
};

// Rows 2 to 19 at column 7, each 72 characters.
std::vector<HelpRow> printerHelpRows();

// The sample address of the computer that shares the printer (a private
// network address) and the setting that gives the cashier program its file
// handles, as the printer help shows them.
inline constexpr const char* kSamplePrinterHost = "192.168.1.10";
inline constexpr const char* kFileHandleSetting = "NIAGOCFG";

// The dates of the stock help for today T, and their texts in `format`.
struct StockHelpDates {
  Date tgl1;  // first day of T's month
  Date tgl;   // five days before it
  Date tgl3;  // first day of the previous month
  Date tgl4;  // last day of the previous month
  std::string skrg, awskrg, blkmrn, ot, gt;
};
StockHelpDates stockHelpDates(Date today, const std::string& format);

// Box 1: rows 2 to 7 at column 2, 41 characters each; box 2: rows 2 to 18 at
// column 45, as composed; box 3: rows 10 to 17 at column 2, 40 characters each.
std::vector<HelpRow> stockHelpBox1(const StockHelpDates& d);
std::vector<HelpRow> stockHelpBox2(const StockHelpDates& d);
std::vector<HelpRow> stockHelpBox3();

}  // namespace pos
