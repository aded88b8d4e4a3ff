#include "programs/toko/toko_settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "posconsole.h"

namespace pos {

namespace {

enum class Kind { Text, Date, DateFormat, Color, Seconds };

struct SettingDef {
  const char* key;
  const char* fallback;
  Kind kind;
  const char* help;
};

const SettingDef kSettings[] = {
    {"NM_PERS3", "TOKO BAYI CERIA", Kind::Text, "the shop's name (the date change reads it)"},
    {"MASTER", "", Kind::Text, "beginning with TOKO: the price list reads MASTPOS in DIREK"},
    {"DIREK", "", Kind::Text, "the folder of the item master when MASTER begins with TOKO"},
    {"PRNT", "toko.prn", Kind::Text,
     "the printer: a device such as /dev/lp0, or a file in the shop folder"},
    {"BACKUP1", "", Kind::Date, "first day of the backed-up period, YYYY-MM-DD or empty"},
    {"BACKUP2", "", Kind::Date, "last day of the backed-up period, YYYY-MM-DD or empty"},
    {"DATE", "", Kind::Date, "the working date, YYYY-MM-DD; empty for today"},
    {"DATEFORMAT", "dd/mm/yyyy", Kind::DateFormat, "how dates are shown: dd/mm/yyyy, mm/dd/yy, ..."},
    {"COLOR", "w/b,n/w", Kind::Color, "the colours: standard,enhanced (as SETCOLOR takes them)"},
    {"IDLE", "300", Kind::Seconds,
     "seconds without a key at the menu before the stock display starts; 0 never"},
};

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool validDate(const std::string& v) {
  if (v.empty()) return true;
  int y, m, d;
  char tail;
  if (v.size() != 10 || std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= (m == 2 && !leap ? 28 : days[m - 1]);
}

// Why the value does not do, or "" when it does.
std::string wrongValue(const SettingDef& s, const std::string& v) {
  switch (s.kind) {
    case Kind::Text: return {};
    case Kind::Date: return validDate(v) ? "" : "a date YYYY-MM-DD (or nothing)";
    case Kind::DateFormat: {
      const std::string lower = [&] {
        std::string l = v;
        for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
        return l;
      }();
      const bool parts = lower.find("dd") != std::string::npos && lower.find("mm") != std::string::npos &&
                         lower.find("yy") != std::string::npos;
      return parts && lower.find_first_not_of("dmy/.-") == std::string::npos
                 ? ""
                 : "a date format of dd, mm and yy or yyyy (dd/mm/yyyy)";
    }
    case Kind::Color: {
      uint8_t a = 0, b = 0;
      return !v.empty() && parseColor(v, a, b) ? "" : "a colour string such as w/b,n/w";
    }
    case Kind::Seconds:
      return !v.empty() && v.size() < 7 && v.find_first_not_of("0123456789") == std::string::npos
                 ? ""
                 : "a whole number of seconds";
  }
  return {};
}

}  // namespace

const std::string& TokoSettings::get(const std::string& key) const {
  static const std::string none;
  for (const auto& s : values)
    if (s.key == key) return s.value;
  return none;
}

std::string tokoSettingsHelp() {
  std::string out;
  for (const auto& s : kSettings) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-10s %s (default \"%s\")\n", s.key, s.help, s.fallback);
    out += line;
  }
  return out;
}

std::optional<TokoSettings> parseTokoSettings(const std::string& text, std::string* error) {
  TokoSettings out;
  for (const auto& s : kSettings) out.values.push_back({s.key, s.fallback});
  std::istringstream in(text);
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "toko.conf line " + std::to_string(n) + ": ";
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      *error = where + "\"" + line + "\" is no KEY=VALUE setting";
      return std::nullopt;
    }
    std::string key = trim(line.substr(0, eq));
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string value = trim(line.substr(eq + 1));
    const SettingDef* def = nullptr;
    for (const auto& s : kSettings)
      if (key == s.key) def = &s;
    if (!def) {
      *error = where + "unknown setting " + key + " (toko --help lists them)";
      return std::nullopt;
    }
    if (const std::string why = wrongValue(*def, value); !why.empty()) {
      *error = where + key + "=" + value + " is wrong: " + key + " takes " + why;
      return std::nullopt;
    }
    for (auto& v : out.values)
      if (v.key == key) v.value = value;
  }
  return out;
}

std::optional<TokoSettings> loadTokoSettings(const std::string& dir, std::string* error) {
  const std::string path = dir + "/toko.conf";
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    return parseTokoSettings(text.str(), error);
  }
  // No file is every default: nothing is written for it, so a read-only
  // shop, or a folder that is no shop, is looked at as it is.
  if (errno != ENOENT) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return parseTokoSettings("", error);
}

}  // namespace pos
