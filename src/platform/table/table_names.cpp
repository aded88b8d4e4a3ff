/*
 * Plain string helpers for table and index names: path components split on either slash, an
 * extension is a dot that is not the first character of the last component, and case folding
 * touches ASCII letters only.
 */
#include "platform/table/table_names.h"

#include "platform/os/file_system.h"

namespace pos {

namespace {

// Gives the offset where the last component starts, 0 when there is no slash: "a\b.dbf" gives 2.
size_t lastComponent(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Only a to z change; every other byte, including those above ASCII, stays as it is.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string withExtension(std::string_view name, std::string_view ext) {
  std::string out = slashPath(name);
  std::string_view last = std::string_view(out).substr(lastComponent(out));
  // A leading dot ("./x", ".hidden") is not an extension.
  size_t dot = last.rfind('.');
  // "data.v1/x" still gets the extension, because the dot is looked for only in "x".
  if (dot == std::string_view::npos || dot == 0) out += ext;
  return out;
}

std::string baseName(std::string_view path) {
  std::string_view last = path.substr(lastComponent(path));
  size_t dot = last.rfind('.');
  // A dot at position 0 stays, so ".hidden" keeps its whole name.
  if (dot != std::string_view::npos && dot > 0) last = last.substr(0, dot);
  return std::string(last);
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace pos
