#pragma once
// The edit buffer of one input field: the variable's value shown through its
// picture, a cursor, and the keys that edit it. Pure: no screen, no keyboard.
//
// Width: a text field is as wide as its value (or its template); a number
// field as wide as its picture ("9999 pcs": 8 cells, 4 of them typed; no
// picture: 10 digit positions); a date field as wide as its date text.
// Positions: template letters ("9", "#", "X", "!", ...) are typed, everything
// else (",", " pcs", the date's separators) is shown and skipped.
// Numbers: the first digit, "-" or "." typed on the first position of an
// untouched field clears it (so 2, 4 in a field showing 0 gives 24); digits
// then go in left to right and are read back ignoring blanks. A minus sign is
// taken only where no digit stands before it. A field showing asterisks is
// cleared by its first edit.
// Del and Backspace close up the gap in a plain text field; in a field with
// a template they blank the position. Ins toggles insert mode (held by the
// caller, since it lasts across fields).
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace pos {

class FieldEditor {
 public:
  enum class Kind { Text, Number, Date };
  // What a key did: nothing (not an edit key), moved/edited, or typed into the
  // last position, which leaves the field.
  enum class Outcome { Ignored, Handled, Filled };

  // Text, number and date values only; other types are an RtError.
  FieldEditor(const Value& v, std::string_view picture, std::string_view dateFormat);

  Kind kind() const { return kind_; }
  int width() const { return int(buffer_.size()); }
  const std::string& buffer() const { return buffer_; }
  int cursor() const { return cursor_; }
  bool changed() const { return changed_; }

  Outcome key(int k, bool insertMode);

  // The typed value; the original value, exactly, when nothing was typed.
  // For a date, false when the buffer is no possible date.
  bool valid() const;
  Value value() const;
  // The value as the field shows it when not being edited.
  std::string display(const Value& v) const;
  // Back to the original value, cursor on the first position.
  void reset();

 private:
  bool editable(int i) const { return editable_[size_t(i)]; }
  int firstPos() const;
  int lastPos() const;
  int nextPos(int from) const;  // -1 when none
  int prevPos(int from) const;  // -1 when none
  Outcome type(char c, bool insertMode);
  void removeAt(int i);
  void clearDigits();
  bool accepts(int i, char& c) const;

  Kind kind_;
  Value original_;
  std::string picture_, dateFormat_;
  std::string tmpl_;  // one template letter per position ('\0' for literals)
  std::vector<bool> editable_;
  std::string buffer_;
  bool upper_ = false;
  bool plainText_ = false;  // a text field without template
  int point_ = -1;          // a number template's decimal point
  int cursor_ = 0;
  bool changed_ = false;
};

}  // namespace pos
