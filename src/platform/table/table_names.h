#pragma once
// Names of table and index files as the suite spells them: with or without an
// extension, in any letter case, with '\' or '/' between folders.
#include <string>
#include <string_view>

namespace pos {

// `name` with `ext` (".dbf", ".ntx") added unless its last path component
// already has an extension; '\' becomes '/'.
std::string withExtension(std::string_view name, std::string_view ext);

// The last path component without its extension ("data\mastpos.DBF" -> "mastpos").
std::string baseName(std::string_view path);

std::string upperAscii(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace pos
