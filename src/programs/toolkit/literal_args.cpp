/*
 * Reads one command-line word as a Value, trying in order: a text in matching single or double
 * quotes (quotes stripped), NIL, the logicals .T./.Y. and .F./.N. in any case, a valid yyyy-mm-dd
 * date, a number, and otherwise the word itself as text.
 */
#include "programs/toolkit/literal_args.h"

#include <cctype>
#include <charconv>

namespace pos {

namespace {
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool isDateLiteral(std::string_view w, Date& out) {
  if (w.size() != 10 || w[4] != '-' || w[7] != '-') return false;
  int y = 0, m = 0, d = 0;
  auto num = [&](size_t at, size_t n, int& v) {
    return std::from_chars(w.data() + at, w.data() + at + n, v).ptr == w.data() + at + n;
  };
  if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d) || !validYmd(y, m, d)) return false;
  out = Date::fromYmd(y, m, d);
  return true;
}
}  // namespace

Value parseLiteral(std::string_view w) {
  if (w.size() >= 2 && (w.front() == '"' || w.front() == '\'') && w.back() == w.front())
    return std::string(w.substr(1, w.size() - 2));
  const std::string u = upper(w);
  if (u == "NIL") return {};
  if (u == ".T." || u == ".Y.") return true;
  if (u == ".F." || u == ".N.") return false;
  Date d;
  if (isDateLiteral(w, d)) return d;
  if (!w.empty()) {
    double n = 0;
    // The number must use the whole word, so "12abc" stops early and falls through to text; an
    // empty word skips the parse and becomes an empty text.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
    if (ec == std::errc() && p == w.data() + w.size()) return n;
  }
  return std::string(w);
}

}  // namespace pos
