// Number and date functions.
#include <cmath>

#include "platform/table/expr/expr_functions.h"
#include "platform/table/expr/expr_number_format.h"
#include "platform/value/picture.h"

namespace pos::expr {

namespace {

constexpr int kDefaultStrWidth = 10;

int datePart(const CallArgs& a, int part) {
  const Date d = a.date(0);
  if (d.empty()) return 0;
  int ymd[3];
  d.toYmd(ymd[0], ymd[1], ymd[2]);
  return ymd[part];
}

// MIN/MAX take two numbers or two dates.
const Value& pick(const CallArgs& a, bool wantMax) {
  if (a[0].isDate()) {
    const Date l = a.date(0), r = a.date(1);
    return (wantMax ? r > l : r < l) ? a[1] : a[0];
  }
  const double l = a.number(0), r = a.number(1);
  return (wantMax ? r > l : r < l) ? a[1] : a[0];
}

}  // namespace

// Without a decimals argument no decimals are shown: values carry no
// decimal count of their own here.
Value fnStr(const CallArgs& a) {
  const double n = a.number(0);
  const int width = a.has(1) ? a.integer(1) : kDefaultStrWidth;
  const int decimals = a.has(2) ? a.integer(2) : 0;
  if (width > static_cast<int>(kMaxTextLength)) a.evaluator().fail("Text too long");
  return Value(strNumber(n, width, decimals));
}

Value fnVal(const CallArgs& a) { return Value(valText(a.text(0))); }
Value fnAbs(const CallArgs& a) { return Value(std::fabs(a.number(0))); }
Value fnInt(const CallArgs& a) { return Value(std::trunc(a.number(0))); }
Value fnRound(const CallArgs& a) { return Value(roundHalfAway(a.number(0), a.integer(1))); }
Value fnMin(const CallArgs& a) { return pick(a, false); }
Value fnMax(const CallArgs& a) { return pick(a, true); }

Value fnDtos(const CallArgs& a) { return Value(toDtos(a.date(0))); }

Value fnDtoc(const CallArgs& a) {
  const Date d = a.date(0);
  return Value(formatDate(d, a.evaluator().names().dateFormat()));
}

// A text that is not a date gives the empty date, as CTOD does everywhere.
Value fnCtod(const CallArgs& a) {
  const std::string& s = a.text(0);
  return Value(parseDate(s, a.evaluator().names().dateFormat()).value_or(Date{}));
}

Value fnYear(const CallArgs& a) { return Value(datePart(a, 0)); }
Value fnMonth(const CallArgs& a) { return Value(datePart(a, 1)); }
Value fnDay(const CallArgs& a) { return Value(datePart(a, 2)); }

}  // namespace pos::expr
