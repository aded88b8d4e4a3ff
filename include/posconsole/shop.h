#pragma once
/// @file
/// A shop folder as the suite's programs share it: its tables, each opened
/// shared under its alias in the work areas the routines expect (1 Mastpos,
/// 2 Group, 3 indistk, ...) with every index that belongs to it.
#include <string>
#include <vector>

#include <posconsole/context.h>
#include <posconsole/error.h>

namespace pos {

/// The base names of the shop's tables that open in work areas, in area order.
std::vector<std::string> shopTableNames();

/// Opens the shop's tables from the working folder in work areas 1, 2, ...;
/// on failure the areas opened are closed again and the Status names the file.
Status openShop(Context& ctx);

}  // namespace pos
