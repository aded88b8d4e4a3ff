#include "console/calculator_keys.h"

#include "platform/keys/keyboard.h"

namespace pos {

namespace {
constexpr int kMaxCount = 14;
constexpr int kMaxDecimals = 2;
constexpr double kDigitNotes[10] = {130.8, 146.8, 164.8, 174.6, 196.0,
                                    220.8, 246.9, 261.7, 293.7, 329.6};
}  // namespace

double CalculatorKeys::digitNote(int digit) { return kDigitNotes[digit]; }

void CalculatorKeys::reset() { *this = CalculatorKeys(); }

int CalculatorKeys::count() const {
  const bool negative = entry_.front() == '-';
  const std::string body = entry_.substr(negative ? 1 : 0);
  const size_t point = body.find('.');
  const std::string whole = body.substr(0, point);
  const int wholeCount = whole == "0" ? 0 : int(whole.size());
  return (negative ? 1 : 0) + wholeCount + decimals();
}

int CalculatorKeys::decimals() const {
  const size_t point = entry_.find('.');
  return point == std::string::npos ? 0 : int(entry_.size() - point - 1);
}

void CalculatorKeys::startNewEntryIfResultShown() {
  if (!shown_) return;
  entry_ = "0";
  shown_ = false;
}

// A digit or a point that starts a number ends the sign's chance, and with no
// operator pending it starts a new calculation.
void CalculatorKeys::beginNumber() {
  first_ = false;
  if (!pending_) acc_.reset();
}

bool CalculatorKeys::operatorStep(int key) {
  const CalcNumber value = CalcNumber::fromEntry(entry_);
  if (!acc_) acc_ = value;
  bool ok = true;
  if (pending_ && !first_) {
    std::optional<CalcNumber> result;
    switch (pending_) {
      case '+':
        result = acc_->plus(value);
        break;
      case '-':
        result = acc_->minus(value);
        break;
      case '*':
        result = acc_->times(value);
        break;
      case '/':
        if (!value.isZero())
          result = acc_->dividedBy(value);
        else
          result = acc_;
        break;
    }
    if (result && result->fitsDisplay())
      acc_ = result;
    else
      ok = false;
  }
  pending_ = key == key::Enter ? 0 : char(key);
  entry_ = acc_->text();
  shown_ = true;
  return ok;
}

bool CalculatorKeys::digitStep(char d) {
  startNewEntryIfResultShown();
  beginNumber();
  if (hasPoint()) {
    // After the point only the decimals limit a digit, so 14 integer digits
    // still take their 2 decimals. A 0 there is taken although the entry's
    // value may still be 0: refusing it, as a leading zero is refused, would
    // make 0,05 impossible to type, a plainly wrong result for prices.
    if (decimals() >= kMaxDecimals) return false;
    entry_ += d;
    return true;
  }
  if (count() >= kMaxCount) return false;
  const bool negative = entry_.front() == '-';
  if (entry_ == (negative ? "-0" : "0")) {
    if (d == '0') return false;  // a leading zero, a value of 0
    entry_.back() = d;
    return true;
  }
  entry_ += d;
  return true;
}

CalculatorKeys::Outcome CalculatorKeys::press(int key) {
  Outcome out;
  if (key == key::Esc) {
    out.close = true;
  } else if (key == '-' && first_) {
    startNewEntryIfResultShown();
    if (entry_.front() == '-')
      out.bell = true;
    else
      entry_.insert(0, "-");
  } else if (key == key::Enter || key == '+' || key == '-' || key == '*' || key == '/') {
    out.bell = !operatorStep(key);
  } else if (key >= '0' && key <= '9') {
    out.note = kDigitNotes[key - '0'];
    out.bell = !digitStep(char(key));
  } else if (key == key::Backspace && !shown_) {
    entry_.pop_back();
    if (entry_.empty() || entry_ == "-") entry_ = "0";
  } else if (key == 'C' || key == 'c') {
    reset();
  } else if ((key == ',' || key == '.') && (shown_ || !hasPoint())) {
    if (shown_) {
      startNewEntryIfResultShown();
      beginNumber();
    }
    entry_ += '.';
  } else {
    out.bell = true;
  }
  return out;
}

}  // namespace pos
