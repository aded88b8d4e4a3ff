#pragma once
// The suite's name tables of the demo shop (areas, types, salesmen, customers,
// vendors, banks, accounts, ...) and the list of every table a calling
// program opens, with the alias it opens it under and its code index.
#include <span>
#include <string>
#include <string_view>

#include "platform/os/file_system.h"

namespace pos {

struct DemoTable {
  std::string_view alias;  // as the lookups name it
  std::string_view file;   // the file's base name as it lies in the folder
  std::string_view index;  // the index on the table's code
};

// Every table of the demo shop that the code lookups read, in the order a
// calling program opens them in work areas 1, 2, ...: the item master first.
std::span<const DemoTable> demoShopTables();

// Writes the name tables (not MASTPOS, GROUP, indistk) and pers.dbf into `dir`.
void writeDemoMasters(FileSystem& fs, const std::string& dir);

}  // namespace pos
