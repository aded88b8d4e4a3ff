#pragma once
// Form input: fields placed on a pending list, then read in order.
//
// field() shows the variable at once through its picture in the enhanced
// colour of the current colour string, and adds it to the list. read() edits
// the fields in order and empties the list:
//   Enter, Down, or typing into a field's last position: next field;
//   Up: previous field (on the first field it stays there);
//   leaving the last field ends the reading;
//   Esc ends it at once: the field being edited keeps its former value and
//   shows it again, fields already left keep what was typed.
// A field left untyped keeps its variable's exact value. A date that is no
// possible date rings the bell and keeps the cursor in the field. Left,
// Right, Home, End, Backspace, Del edit; Ins toggles insert mode for this
// and later readings. Every key comes through the keyboard's one wait, so a
// bound hot key runs there, getting the field's variable name (upper case)
// as its third argument. The key that ended the reading is the keyboard's
// last key (27 after Esc). Variables are read and assigned by dynamic scope.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/context.h"
#include "platform/widgets/field_editor.h"

namespace pos {

class FormInput {
 public:
  explicit FormInput(Context& ctx) : ctx_(ctx) {}

  void field(std::string_view variable, int row, int col, std::string_view picture = {});
  size_t pending() const { return fields_.size(); }
  // Drops the pending fields unread (what a program's start-up does).
  void discard() { fields_.clear(); }
  // Reads the pending fields and empties the list; returns the last key.
  int read();

 private:
  struct Field {
    std::string name;  // upper case
    int row, col;
    std::string picture;
    uint8_t attr;
  };
  void show(const Field& f, const std::string& text);
  // Edits one field; -1 to go back, +1 to go on, 0 when Esc ended the reading.
  int edit(const Field& f);

  Context& ctx_;
  std::vector<Field> fields_;
};

// Whether typed characters are inserted rather than typed over; program-wide,
// as the Ins key leaves it.
bool& formInsertMode();

}  // namespace pos
