#pragma once
// The terminal's terminfo entry, read through the terminfo library, which is
// loaded when first needed rather than linked: a machine without it still
// runs, with guesses.
#include <optional>
#include <string>
#include <string_view>

namespace pos::terminfo {

struct Entry {
  int colors = -1;  // "colors", -1 when absent
  std::string acsc, smacs, rmacs, enacs;
};

// nullopt when there is no library or no entry for `term`.
std::optional<Entry> lookUp(std::string_view term);

}  // namespace pos::terminfo
