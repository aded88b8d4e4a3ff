#pragma once
// What each key does to the calculator: the entry being typed, the
// accumulator, the pending operator. Pure: the caller plays the sounds and
// draws the display.
//
// Rules beyond the bare key table (one rule for every sequence):
// - The accumulator is empty (no operand) at the start, after C and when a
//   digit starts a number with no operator pending; the next operator or
//   Enter loads it from the entry. 0 is an ordinary value, so + 5 Enter
//   gives 5 and 5 - 5 + 3 Enter gives 3.
// - A sign, a digit or a point typed while a result is shown starts a new
//   entry: 8 Enter . 5 enters 0.5.
// - A second minus sign at the start rings the bell.
// - At most 14 characters (digits and the minus sign; the point and the
//   starting 0 are not counted) and 2 decimals; Backspace over the point
//   gives back no place. A leading 0 is refused, a 0 after the point is not
//   (0.05 can be typed). A refused digit leaves the entry as it was.
// - A result the display cannot show (15 integer digits, or 14 with a minus)
//   rings the bell and leaves the accumulator as it was; a division by 0 is
//   skipped without a sound.
// - A quotient is kept rounded to 2 decimals, as shown, and goes on rounded.
#include <optional>
#include <string>

#include "console/calculator_number.h"

namespace pos {

class CalculatorKeys {
 public:
  struct Outcome {
    std::optional<double> note;  // a digit's note, sounded first
    bool bell = false;
    bool close = false;  // Esc
  };

  Outcome press(int key);

  // Row 1, columns 2 to 22: the entry's value in the display format.
  std::string display() const { return CalcNumber::fromEntry(entry_).display(); }
  // Column of the cursor on row 1: the last decimal place when the entry has
  // a point, else the units place.
  int cursorCol() const { return hasPoint() ? 22 : 19; }
  const std::string& entry() const { return entry_; }

  // The digit notes, 1 tick each: 0 to 9.
  static double digitNote(int digit);

 private:
  void reset();
  void startNewEntryIfResultShown();
  void beginNumber();
  bool operatorStep(int key);  // false: the result was refused
  bool digitStep(char d);
  bool hasPoint() const { return entry_.find('.') != std::string::npos; }
  int count() const;
  int decimals() const;

  std::string entry_ = "0";
  std::optional<CalcNumber> acc_;
  char pending_ = 0;    // '+', '-', '*', '/' or none
  bool first_ = true;   // no digit since the start or the last C
  bool shown_ = false;  // a result is shown
};

}  // namespace pos
