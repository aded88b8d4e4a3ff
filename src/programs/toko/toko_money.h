#pragma once
// Money as every screen of the console shows it: whole rupiah, thousands
// separated by commas ("2,042,850"), as the price list draws its prices.
#include <string>

namespace pos {

// No padding; a minus sign before the digits.
std::string tokoMoney(double amount);

}  // namespace pos
