#pragma once
/// @file
/// The widgets the routines draw on, for a program's own screens: form
/// input (fields with pictures), the light-bar menu and the table browser.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <posconsole/context.h>


namespace pos {

/// Form input: fields placed on a pending list, then read in order.
///
/// field() shows the variable at once through its picture in the enhanced
/// colour of the current colour string, and adds it to the list. read() edits
/// the fields in order and empties the list:
/// - Enter, Down, or typing into a field's last position: next field;
/// - Up: previous field (on the first field it stays there);
/// - leaving the last field ends the reading;
/// - Esc ends it at once: the field being edited keeps its former value and
///   shows it again, fields already left keep what was typed.
///
/// A field left untyped keeps its variable's exact value. A date that is no
/// possible date rings the bell and keeps the cursor in the field. Left,
/// Right, Home, End, Backspace, Del edit; Ins toggles insert mode for this
/// and later readings. Every key comes through the keyboard's one wait, so a
/// bound hot key runs there, getting the field's variable name (upper case)
/// as its third argument. The key that ended the reading is the keyboard's
/// last key (27 after Esc). Variables are read and assigned by dynamic scope.
class FormInput {
 public:
  /// Fields on `ctx`'s screen, keys and variables.
  explicit FormInput(Context& ctx) : ctx_(ctx) {}

  /// Shows the variable at (row, col) through `picture` and adds the field
  /// to the list. Without a picture a text is as wide as its value and a
  /// number has 10 digit positions; a date follows Settings::dateFormat.
  /// The variable must exist (MissingVariable) and hold a text, a number or
  /// a date; a pos::Error otherwise.
  void field(std::string_view variable, int row, int col, std::string_view picture = {});
  /// How many fields wait to be read.
  size_t pending() const { return fields_.size(); }
  /// Drops the pending fields unread (what a program's start-up does).
  void discard() { fields_.clear(); }
  /// Reads the pending fields and empties the list; returns the last key.
  int read();

 private:
  struct Field {
    std::string name;  ///< upper case
    int row, col;
    std::string picture;
    uint8_t attr;
  };
  void show(const Field& f, const std::string& text);
  /// Edits one field; -1 to go back, +1 to go on, 0 when Esc ended the reading.
  int edit(const Field& f);

  Context& ctx_;
  std::vector<Field> fields_;
};

/// Whether typed characters are inserted rather than typed over; program-wide,
/// as the Ins key leaves it.
bool& formInsertMode();

}  // namespace pos


namespace pos {

/// The light-bar menu: prompts at their own rows and columns, one of them
/// under a bar that the keys move.
///
/// prompt() shows a prompt at once in the standard colour of the current
/// colour string. run() puts the bar (the enhanced colour; when the colour
/// string gives no enhanced colour distinct from the standard one, the
/// standard colour with foreground and background exchanged) on the start
/// choice (1-based; 0 or out of range means the first) and waits:
/// - Up or Left: previous prompt; Down or Right: next prompt; the bar stops at
///   the first and last prompt (no wrapping); Home/End: first/last prompt;
/// - Enter takes the prompt under the bar;
/// - a letter, either case, takes at once the first prompt whose first
///   non-blank character it is;
/// - Esc gives 0; other keys are ignored.
///
/// Every key comes through the keyboard's one wait (hot keys run there) and
/// stays the keyboard's last key. The prompts stay on the screen, the chosen
/// one under the bar, and are forgotten: the next menu starts empty.
class LightBarMenu {
 public:
  /// A menu on `ctx`'s screen and keys, with no prompts yet.
  explicit LightBarMenu(Context& ctx) : ctx_(ctx) {}

  /// Shows `text` at (row, col) and adds it as the next choice.
  void prompt(int row, int col, std::string_view text);
  /// How many prompts the menu has.
  size_t size() const { return prompts_.size(); }
  /// The chosen prompt's number from 1, or 0 after Esc (or with no prompts).
  int run(int start = 1);

 private:
  struct Prompt {
    int row, col;
    std::string text;
  };
  void draw(size_t i, bool bar);
  int byLetter(int k) const;

  Context& ctx_;
  std::vector<Prompt> prompts_;
  uint8_t standard_ = 0x07, bar_ = 0x70;
};

/// The attribute of the light bar under a colour string's attributes.
uint8_t lightBarAttr(uint8_t standard, uint8_t enhanced);

}  // namespace pos


namespace pos {

/// A column of the table browser.
struct BrowseColumn {
  std::string expression;  ///< what the column shows, evaluated for each record
  std::string heading;     ///< the heading; ";" starts a second line
  std::string picture;     ///< the picture the value is shown through; may be empty
};

/// Where the table browser draws.
struct BrowseWindow {
  /// The window's edges, inclusive; at least 3 rows.
  /// @{
  int top, left, bottom, right;
  /// @}
};

/// The table browser: the records of the current work area, in its
/// controlling order and under its filter, one line each inside a window,
/// with headings above; read only, no locks.
///
/// Columns: an expression (fields, variables, built-in functions and the
/// program's public routines by name; the browsed area is selected again
/// before every cell is read, so a routine that selects another area does no
/// harm), a heading (";" starts a second line) and a picture. A column is as
/// wide as its longest heading line and its first value shown (a single field:
/// its field width). Columns are separated by │; the headings by a ─ line
/// with ┼ under the separators. The current cell is drawn in the bar colour
/// of the light-bar menu. Nothing is written outside the window; columns that
/// do not fit are reached by moving or panning to them.
///
/// Keys handled: Up, Down, PgUp, PgDn, Ctrl+PgUp (first record), Ctrl+PgDn
/// (straight to the index's last entry), Left, Right, Home and End (first and
/// last column on the screen), Ctrl+Left and Ctrl+Right (pan one column),
/// Ctrl+Home and Ctrl+End (first and last column). Only the rows on the
/// screen are read.
///
/// The key handler is a routine called by name with (mode, column number from
/// 1), with the highlighted record current:
/// - each time the key buffer runs empty: 3 for an empty view, else 1 when a
///   key met the top of the list since the last such call, 2 when one met the
///   bottom, else 0 (idle);
/// - 4 for any key the browser does not handle (every key in an empty view);
///   the key is then the keyboard's last key.
///
/// It returns 0 to end the browse, 1 to go on, 2 to re-read every shown row
/// and go on. After 2 the record the handler made current stays current and
/// highlighted on the same screen row, with its neighbours in the order then
/// controlling; at end of file the last record is taken instead, and a record
/// the filter rejects gives way to the next one it passes (or the last). Keys
/// bound to hot keys run their routine in the wait and never reach the
/// handler. On return the browsed area is selected, on the record the handler
/// left current.
///
/// A window of fewer than three rows, or no columns, is a pos::Error.
void browseTable(Context& ctx, const BrowseWindow& window, const std::vector<BrowseColumn>& columns,
                 std::string_view keyHandler);

}  // namespace pos
