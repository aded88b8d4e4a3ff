// Text functions. Positions are 1-based; counts below 1 give empty texts;
// letter case changes touch ASCII letters only (code page 437 letters above
// 0x7F stay as they are).
#include <algorithm>
#include <string>

#include "platform/table/expr/expr_functions.h"
#include "platform/value/text.h"

namespace pos::expr {

namespace {

// Negative counts become 0, so LEFT("abc", -2) gives an empty text.
size_t count(const CallArgs& a, int i) {
  const int n = a.integer(i);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

void checkLength(const CallArgs& a, size_t length) {
  // Sends the failure through the evaluator when a result would be longer than kMaxTextLength.
  if (length > kMaxTextLength) a.evaluator().fail("Text too long");
}

// PADL/PADR/PADC: an optional third argument gives the fill byte.
char fillByte(const CallArgs& a) {
  // A missing or empty third argument keeps the blank; a longer text gives only its first byte.
  if (!a.has(2) || a.text(2).empty()) return ' ';
  return a.text(2)[0];
}

}  // namespace

Value fnSubstr(const CallArgs& a) {
  const std::string& s = a.text(0);
  const int start = a.integer(1);
  // 0 counts as 1; a negative start counts from the end.
  size_t from = 0;
  if (start > 0) {
    from = static_cast<size_t>(start) - 1;
  } else if (start < 0) {
    // SUBSTR("abcde", -2): back is 2 and from is 3, giving "de"; a start of -9 reaches before the
    // text and begins at its first byte.
    const size_t back = static_cast<size_t>(-static_cast<long>(start));
    from = back > s.size() ? 0 : s.size() - back;
  }
  // A start past the end gives an empty text; with no third argument the rest of the text is
  // taken.
  if (from >= s.size()) return Value(std::string());
  const size_t len = a.has(2) ? count(a, 2) : std::string::npos;
  return Value(s.substr(from, len));
}

Value fnLeft(const CallArgs& a) { return Value(a.text(0).substr(0, count(a, 1))); }

Value fnRight(const CallArgs& a) {
  const std::string& s = a.text(0);
  // The count is capped at the length, so a count above it returns the whole text.
  const size_t n = std::min(count(a, 1), s.size());
  return Value(s.substr(s.size() - n));
}

Value fnUpper(const CallArgs& a) { return Value(upper(a.text(0))); }
Value fnLower(const CallArgs& a) { return Value(lower(a.text(0))); }

Value fnRtrim(const CallArgs& a) { return Value(rtrim(a.text(0))); }
Value fnLtrim(const CallArgs& a) { return Value(ltrim(a.text(0))); }
Value fnAlltrim(const CallArgs& a) { return Value(alltrim(a.text(0))); }

Value fnLen(const CallArgs& a) { return Value(static_cast<double>(a.text(0).size())); }

Value fnSpace(const CallArgs& a) {
  const size_t n = count(a, 0);
  checkLength(a, n);
  return Value(std::string(n, ' '));
}

Value fnReplicate(const CallArgs& a) {
  const std::string& s = a.text(0);
  const size_t n = count(a, 1);
  if (s.empty() || n == 0) return Value(std::string());
  // Compared by division so that s.size() * n is never worked out and cannot overflow.
  if (n > kMaxTextLength / s.size()) a.evaluator().fail("Text too long");
  return Value(replicate(s, static_cast<int>(n)));
}

Value fnAt(const CallArgs& a) {
  const std::string& needle = a.text(0);
  const std::string& hay = a.text(1);
  // An empty needle gives 0, not 1.
  if (needle.empty()) return Value(0);
  const size_t at = hay.find(needle);
  // Positions are 1-based: AT("c", "abc") gives 3.
  return Value(at == std::string::npos ? 0.0 : static_cast<double>(at + 1));
}

Value fnPadl(const CallArgs& a) {
  const size_t width = count(a, 1);
  checkLength(a, width);
  return Value(padLeft(a.text(0), static_cast<int>(width), fillByte(a)));
}

Value fnPadr(const CallArgs& a) {
  const size_t width = count(a, 1);
  checkLength(a, width);
  return Value(padRight(a.text(0), static_cast<int>(width), fillByte(a)));
}

// The odd blank goes to the right.
Value fnPadc(const CallArgs& a) {
  const std::string& s = a.text(0);
  const size_t width = count(a, 1);
  checkLength(a, width);
  // A text at least as wide as the width is cut to it.
  if (s.size() >= width) return Value(s.substr(0, width));
  // For "abc" at width 8, before is (8-3)/2 = 2, and padRight adds the other 3 fill bytes on the
  // right.
  const size_t before = (width - s.size()) / 2;
  const char fill = fillByte(a);
  return Value(padRight(std::string(before, fill) + s, static_cast<int>(width), fill));
}

Value fnChr(const CallArgs& a) {
  const int n = a.integer(0);
  // Only the low byte is kept: CHR(321) gives the same byte as CHR(65), and CHR(-1) gives byte
  // 255.
  return Value(std::string(1, static_cast<char>(static_cast<unsigned char>(n & 0xFF))));
}

Value fnAsc(const CallArgs& a) {
  const std::string& s = a.text(0);
  // The byte is read as unsigned, so bytes above 0x7F give 128 to 255 rather than negatives; an
  // empty text gives 0.
  return Value(s.empty() ? 0 : static_cast<int>(static_cast<unsigned char>(s[0])));
}

Value fnEmpty(const CallArgs& a) {
  const Value& v = a[0];
  switch (v.type()) {
    case Value::Type::Char:
      // A text of only blanks, tabs, carriage returns and newlines counts as empty, as does the
      // zero-length text.
      return Value(v.str().find_first_not_of(" \t\r\n") == std::string::npos);
    case Value::Type::Number:
      return Value(v.num() == 0);
    case Value::Type::Logical:
      return Value(!v.logical());
    case Value::Type::Date:
      return Value(v.date().empty());
    case Value::Type::Nil:
      break;
  }
  // A Nil value is empty.
  return Value(true);
}

}  // namespace pos::expr
