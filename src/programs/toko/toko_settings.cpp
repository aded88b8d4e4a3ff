/*
 * Reads the shop's settings file into a table that holds every known key. kSettings gives each key
 * its default, kind and help. Parsing starts from those defaults, checks each KEY=VALUE line
 * against its key's kind and stops at the first bad line with a message that names it. Loading
 * opens the file without blocking and refuses anything but an ordinary file of at most 1 MiB. A
 * missing file is read as empty text, and an empty KONSOL takes the host name.
 */
#include "programs/toko/toko_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sstream>

#include "posconsole.h"

namespace pos {

namespace {

// Decides which rule wrongValue applies; Text accepts anything.
enum class Kind { Text, Date, DateFormat, Color, Seconds };

struct SettingDef {
  const char* key;
  const char* fallback;
  Kind kind;
  const char* help;
};

// This order is the order of TokoSettings::values and of the help text.
const SettingDef kSettings[] = {
    {"NM_PERS3", "TOKO BAYI CERIA", Kind::Text, "the shop's name (the date change reads it)"},
    {"MASTER", "", Kind::Text, "beginning with TOKO: the price list reads MASTPOS in DIREK"},
    {"DIREK", "", Kind::Text, "the folder of the item master when MASTER begins with TOKO"},
    {"PRNT", "toko.prn", Kind::Text,
     "the printer: a device such as /dev/lp0, or a file in the shop folder"},
    {"BACKUP1", "", Kind::Date, "first day of the backed-up period, YYYY-MM-DD or empty"},
    {"BACKUP2", "", Kind::Date, "last day of the backed-up period, YYYY-MM-DD or empty"},
    {"DATE", "", Kind::Date, "the working date, YYYY-MM-DD; empty for today"},
    {"DATEFORMAT", "dd/mm/yyyy", Kind::DateFormat, "how dates are shown: dd/mm/yyyy, dd-mm-yyyy or dd.mm.yyyy"},
    {"COLOR", "w/b,n/w", Kind::Color, "the colours: standard,enhanced (as SETCOLOR takes them)"},
    {"IDLE", "300", Kind::Seconds,
     "seconds without a key at the menu before the stock display starts; 0 never"},
    {"KONSOL", "", Kind::Text, "this console's name in the trails of price and stock changes; empty: the host name"},
};

// A larger file is refused before reading, and reading stops once the text passes this size.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// Carriage returns are trimmed too, so lines with CRLF endings read the same.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool validDate(const std::string& v) {
  if (v.empty()) return true;
  int y, m, d;
  char tail;
  // The trailing %c matches only when something follows the date, which makes the count 4 and
  // rejects it.
  if (v.size() != 10 || std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // February allows 29 only in a leap year: 2000 is one, 1900 is not.
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= (m == 2 && !leap ? 28 : days[m - 1]);
}

// Why the value does not do, or "" when it does.
std::string wrongValue(const SettingDef& s, const std::string& v) {
  switch (s.kind) {
    case Kind::Text: return {};
    case Kind::Date: return validDate(v) ? "" : "a date YYYY-MM-DD (or nothing)";
    case Kind::DateFormat: {
      // The date change and the stock help take the day, the month and the
      // year from fixed places of the date text.
      std::string lower = v;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      // Checked only after the length is found to be 10, so lower[i] stays in range.
      const auto separator = [&](size_t i) { return std::string_view("/.-").find(lower[i]) != std::string_view::npos; };
      return lower.size() == 10 && lower.compare(0, 2, "dd") == 0 && separator(2) &&
                     lower.compare(3, 2, "mm") == 0 && separator(5) && lower.compare(6, 4, "yyyy") == 0
                 ? ""
                 : "day, month and four-digit year in that order (dd/mm/yyyy, dd-mm-yyyy or dd.mm.yyyy): "
                   "the date change and the stock help read dates so";
    }
    case Kind::Color: {
      uint8_t a = 0, b = 0;
      return !v.empty() && parseColor(v, a, b) ? "" : "a colour string such as w/b,n/w";
    }
    case Kind::Seconds:
      // Digits only and at most six of them, so 999999 is the largest IDLE accepted.
      return !v.empty() && v.size() < 7 && v.find_first_not_of("0123456789") == std::string::npos
                 ? ""
                 : "a whole number of seconds";
  }
  return {};
}

}  // namespace

const std::string& TokoSettings::get(const std::string& key) const {
  // An unknown key gets a static empty string, so the returned reference stays valid.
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
  // Every key starts at its fallback, so a key the file leaves out keeps its default.
  for (const auto& s : kSettings) out.values.push_back({s.key, s.fallback});
  // An editor may begin the file with a UTF-8 byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    const std::string line = trim(raw);
    // Only a whole line can be a comment; a # after a value stays part of the value.
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "toko.conf line " + std::to_string(n) + ": ";
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      *error = where + "\"" + line + "\" is no KEY=VALUE setting";
      return std::nullopt;
    }
    std::string key = trim(line.substr(0, eq));
    // Keys match without regard to case, while values keep their case.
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
    // A key given twice keeps the last value.
    for (auto& v : out.values)
      if (v.key == key) v.value = value;
  }
  // Without a name of its own a console is its computer's.
  for (auto& v : out.values)
    if (v.key == "KONSOL" && v.value.empty()) {
      // One byte is kept back so the name always ends with a zero, even when gethostname fills the
      // buffer. A failed or empty name gives "toko".
      char host[256] = {};
      v.value = ::gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "toko";
    }
  return out;
}

std::optional<TokoSettings> loadTokoSettings(const std::string& dir, std::string* error) {
  const std::string path = dir + "/toko.conf";
  // Without blocking: a FIFO at the name would hold the start for ever.
  const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in >= 0) {
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(in);
      *error = path + " is not an ordinary file (" +
               (S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISDIR(st.st_mode) ? "a folder" : "a device") +
               "): the settings are read from a file";
      return std::nullopt;
    }
    if (st.st_size > kMaxSettingsBytes) {
      ::close(in);
      *error = path + " is too long for a settings file (" + std::to_string(st.st_size) + " bytes)";
      return std::nullopt;
    }
    std::string text;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(in, buf, sizeof buf);
      // A read cut short by a signal is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        ::close(in);
        return std::nullopt;
      }
      // The size limit is checked again while reading, since the file may grow after fstat.
      if (n == 0 || text.size() > size_t(kMaxSettingsBytes)) break;
      text.append(buf, size_t(n));
    }
    ::close(in);
    return parseTokoSettings(text, error);
  }
  // No file is every default: nothing is written for it, so a read-only
  // shop, or a folder that is no shop, is looked at as it is.
  if (errno != ENOENT) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // A missing file parses as empty text, which gives all defaults with KONSOL still filled in.
  return parseTokoSettings("", error);
}

}  // namespace pos
