#pragma once
// toko.conf: the settings the console's routines read from their caller,
// KEY=VALUE lines with # comments, kept in the shop folder.
#include <optional>
#include <string>
#include <vector>

namespace pos {

struct TokoSetting {
  std::string key;    // "PRNT"
  std::string value;  // as written in the file, blanks around it removed
};

struct TokoSettings {
  std::vector<TokoSetting> values;  // every known key, defaults where not given
  const std::string& get(const std::string& key) const;
};

// Every setting with its default and a line of help, for toko --help.
std::string tokoSettingsHelp();

// Reads the file's text. A line that is no setting, an unknown key or a
// wrong value gives "toko.conf line N: ..." in *error.
std::optional<TokoSettings> parseTokoSettings(const std::string& text, std::string* error);

// Reads DIR/toko.conf; without one every setting is at its default. Never
// writes: toko changes no setting.
std::optional<TokoSettings> loadTokoSettings(const std::string& dir, std::string* error);

}  // namespace pos
