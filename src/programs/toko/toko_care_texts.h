#pragma once
// The folder examination's findings in the menus' language, for the table
// care screen: the common ones said in full, the rest pointed to dbftool
// doctor, which tells them in detail.
#include <string>

namespace pos {

std::string careFaultText(const std::string& fault);
std::string careRemedyText(const std::string& remedy);

}  // namespace pos
