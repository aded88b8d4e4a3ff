/*
 * Turns a text, number or date value into a fixed-width edit buffer whose positions are either
 * typed or literal, and applies key presses to it. The constructor derives a per-position template
 * (tmpl_) and an editable mask from the picture or date format, then reset fills the buffer
 * through display. key handles cursor motion and deletion and passes printable keys to type, which
 * asks accepts for the position's rule. valid and value read the buffer back, giving the original
 * value untouched when nothing changed. Cursor moves go through nextPos and prevPos, so literal
 * positions are always skipped.
 */
#include "platform/widgets/field_editor.h"

#include <cctype>

#include "platform/keys/keyboard.h"
#include "platform/runtime/error.h"
#include "platform/value/date.h"
#include "platform/value/picture.h"
#include "platform/value/text.h"

namespace pos {
namespace {

// The picture used when a number has none: ten digit positions and no decimal point.
constexpr std::string_view kDefaultNumberTemplate = "9999999999";

// The template part of a picture, after any "@..." function part.
std::string_view templateOf(std::string_view picture, bool& upper) {
  // For "@! 999" the function part "!" sets upper and "999" is returned; "@!" alone gives an empty
  // template, and a picture not starting with '@' is returned whole.
  upper = false;
  if (picture.empty() || picture[0] != '@') return picture;
  const size_t blank = picture.find(' ');
  for (char f : picture.substr(1, blank == picture.npos ? picture.npos : blank - 1))
    if (f == '!') upper = true;
  return blank == picture.npos ? std::string_view() : picture.substr(blank + 1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FieldEditor::FieldEditor(const Value& v, std::string_view picture, std::string_view dateFormat)
    : original_(v), picture_(picture), dateFormat_(dateFormat) {
  const std::string_view tmpl = templateOf(picture, upper_);
  switch (v.type()) {
    case Value::Type::Char:
      kind_ = Kind::Text;
      // Without a template, a text field gets one 'X' per character, so it is exactly as wide as
      // the value.
      plainText_ = tmpl.empty();
      if (plainText_) {
        tmpl_.assign(v.str().size(), 'X');
      } else {
        for (char c : tmpl) {
          // Only these letters, in either case, make a typed position; every other template
          // character becomes '\0', a literal shown as the picture prints it.
          const bool typed =
              std::string_view("X9#!ANLY").find(char(std::toupper(c))) != std::string_view::npos;
          tmpl_ += typed ? char(std::toupper(c)) : '\0';
        }
      }
      break;
    case Value::Type::Number:
      kind_ = Kind::Number;
      for (char c : tmpl.empty() ? kDefaultNumberTemplate : tmpl) {
        // point_ is the index of the first '.'; "999.99" gives point_ 3, and the '.' itself stays
        // a literal.
        if (c == '.' && point_ < 0) point_ = int(tmpl_.size());
        // '9' and '#' both become '9', so accepts needs only its digit rule for numbers.
        tmpl_ += (c == '9' || c == '#') ? '9' : '\0';
      }
      // Storing the default lets display format through the same ten-position picture.
      if (tmpl.empty()) picture_ = std::string(kDefaultNumberTemplate);
      break;
    case Value::Type::Date:
      kind_ = Kind::Date;
      for (char c : dateFormat) {
        const char l = char(std::tolower(static_cast<unsigned char>(c)));
        // d, m and y in any case are digit positions and separators are literals, so "dd/mm/yyyy"
        // has 8 typed positions out of 10.
        tmpl_ += (l == 'd' || l == 'm' || l == 'y') ? '9' : '\0';
      }
      break;
    default:
      throw RtError("An input field reads only text, number or date variables", "read field");
  }
  for (char t : tmpl_) editable_.push_back(t != '\0');
  // Runs last because display sizes the buffer from tmpl_, which must be complete.
  reset();
}

std::string FieldEditor::display(const Value& v) const {
  std::string s = kind_ == Kind::Date ? formatDate(v.date(), dateFormat_) : transform(v, picture_);
  // Padding or cutting to the template width keeps buffer_, tmpl_ and editable_ the same length,
  // which the position helpers index directly.
  s.resize(tmpl_.size(), ' ');
  return s;
}

void FieldEditor::reset() {
  buffer_ = display(original_);
  // When no position is typed, firstPos is -1 and the cursor falls back to 0.
  cursor_ = firstPos() < 0 ? 0 : firstPos();
  changed_ = false;
}

int FieldEditor::nextPos(int from) const {
  for (int i = from + 1; i < width(); ++i)
    if (editable(i)) return i;
  return -1;
}
int FieldEditor::prevPos(int from) const {
  for (int i = from - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}
// Starting at -1 makes nextPos test position 0 first; lastPos likewise starts one past the end.
int FieldEditor::firstPos() const { return nextPos(-1); }
int FieldEditor::lastPos() const { return prevPos(width()); }

void FieldEditor::clearDigits() {
  for (int i = 0; i < width(); ++i)
    if (editable(i)) buffer_[size_t(i)] = ' ';
}

// Besides judging c, it may upper-case it, which is why c is passed by reference.
bool FieldEditor::accepts(int i, char& c) const {
  switch (kind_) {
    case Kind::Number:
      if (isDigit(c)) return true;
      if (c != '-') return false;
      // With buffer "12 " and cursor 2, a '-' is refused because position 0 holds a digit.
      for (int j = 0; j < i; ++j)
        if (editable(j) && buffer_[size_t(j)] != ' ') return false;
      return true;
    case Kind::Date:
      return isDigit(c) || c == ' ';
    case Kind::Text: {
      // 'X' and '!' put no limit on the character here; '!' only upper-cases it below.
      const char t = tmpl_[size_t(i)];
      if ((t == '9' || t == '#') && !isDigit(c) && c != ' ' && c != '-' && c != '+' && c != '.')
        return false;
      if ((t == 'A' || t == 'L' || t == 'Y') && !std::isalpha(static_cast<unsigned char>(c)) &&
          c != ' ')
        return false;
      if (upper_ || t == '!') c = char(std::toupper(static_cast<unsigned char>(c)));
      return true;
    }
  }
  return false;
}

// Plain text closes the gap and appends a blank, keeping the width; a templated field blanks only
// position i so literals stay put.
void FieldEditor::removeAt(int i) {
  if (plainText_) {
    buffer_.erase(size_t(i), 1);
    buffer_ += ' ';
  } else {
    buffer_[size_t(i)] = ' ';
  }
}

FieldEditor::Outcome FieldEditor::type(char c, bool insertMode) {
  if (cursor_ < 0 || cursor_ >= width() || !editable(cursor_)) return Outcome::Ignored;
  if (kind_ == Kind::Number) {
    if (!isDigit(c) && c != '-' && c != '.') return Outcome::Ignored;
    const bool showsOverflow = buffer_.find('*') != std::string::npos;
    // clearDigits blanks typed positions only, so literals such as " pcs" remain.
    if ((!changed_ && cursor_ == firstPos()) || showsOverflow) clearDigits();
    if (c == '.') {
      // To the decimals, the whole part moved right in its positions.
      if (point_ < 0 || point_ < cursor_) return Outcome::Handled;
      // Whole-part digits are gathered in order and written back from the point leftward,
      // right-aligned: "12  .  " becomes "  12.  " and the cursor moves to position 5.
      std::string digits;
      for (int j = 0; j < point_; ++j)
        if (editable(j) && buffer_[size_t(j)] != ' ') digits += buffer_[size_t(j)];
      for (int j = point_; j-- > 0;) {
        if (!editable(j)) continue;
        buffer_[size_t(j)] = digits.empty() ? ' ' : digits.back();
        if (!digits.empty()) digits.pop_back();
      }
      changed_ = true;
      if (nextPos(point_) >= 0) cursor_ = nextPos(point_);
      return Outcome::Handled;
    }
  }
  if (!accepts(cursor_, c)) return Outcome::Ignored;
  // Walking back from the last typed position, each takes the previous typed one's character, so
  // literals are jumped over and the final character is dropped.
  if (insertMode) {
    // Shift the typed positions from the cursor on one place to the right.
    for (int j = lastPos(); j > cursor_; j = prevPos(j)) {
      const int p = prevPos(j);
      if (p < cursor_) break;
      buffer_[size_t(j)] = buffer_[size_t(p)];
    }
  }
  buffer_[size_t(cursor_)] = c;
  changed_ = true;
  const int n = nextPos(cursor_);
  // Typing into the last typed position reports Filled and leaves the cursor there.
  if (n < 0) return Outcome::Filled;
  cursor_ = n;
  return Outcome::Handled;
}

FieldEditor::Outcome FieldEditor::key(int k, bool insertMode) {
  if (firstPos() < 0) return Outcome::Ignored;  // nothing to type into
  switch (k) {
    case key::Left: {
      const int p = prevPos(cursor_);
      if (p >= 0) cursor_ = p;
      return Outcome::Handled;
    }
    case key::Right: {
      const int n = nextPos(cursor_);
      if (n >= 0) cursor_ = n;
      return Outcome::Handled;
    }
    case key::Home:
      cursor_ = firstPos();
      return Outcome::Handled;
    case key::End: {
      // End lands just after the last non-blank typed position, or on it when it is the last; "ab
      // " puts the cursor on 2.
      int last = firstPos();
      for (int i = firstPos(); i >= 0; i = nextPos(i))
        if (buffer_[size_t(i)] != ' ') last = nextPos(i) >= 0 ? nextPos(i) : i;
      cursor_ = last;
      return Outcome::Handled;
    }
    case key::Del:
      if (kind_ == Kind::Number && buffer_.find('*') != std::string::npos) clearDigits();
      removeAt(cursor_);
      changed_ = true;
      return Outcome::Handled;
    case key::Backspace: {
      const int p = prevPos(cursor_);
      // At the first position Backspace changes nothing but still counts as handled.
      if (p < 0) return Outcome::Handled;
      if (kind_ == Kind::Number && buffer_.find('*') != std::string::npos) clearDigits();
      cursor_ = p;
      removeAt(cursor_);
      changed_ = true;
      return Outcome::Handled;
    }
    default:
      break;
  }
  // Printable codes other than DEL are typed; other keys go back to the caller.
  if (k >= 32 && k <= 255 && k != 127) return type(char(k), insertMode);
  return Outcome::Ignored;
}

bool FieldEditor::valid() const {
  // Only a changed date can be invalid; text and numbers always read back.
  if (kind_ != Kind::Date || !changed_) return true;
  return parseDate(buffer_, dateFormat_).has_value();
}

Value FieldEditor::value() const {
  // Returning the original when unchanged keeps picture rounding from altering the variable.
  if (!changed_) return original_;
  switch (kind_) {
    case Kind::Text:
      return Value(buffer_);
    case Kind::Date: {
      auto d = parseDate(buffer_, dateFormat_);
      // An unreadable date falls back to the original value.
      return d ? Value(*d) : original_;
    }
    case Kind::Number: {
      std::string whole, fraction;
      bool negative = false;
      // A '-' on any typed position makes the value negative; digits left of point_ form the whole
      // part, digits right of it the fraction, so "  12.5 " gives 12 + 5 × 0.1 = 12.5.
      for (int i = 0; i < width(); ++i) {
        if (!editable(i)) continue;
        const char c = buffer_[size_t(i)];
        if (c == '-') negative = true;
        if (!isDigit(c)) continue;
        (point_ >= 0 && i > point_ ? fraction : whole) += c;
      }
      double n = 0;
      for (char c : whole) n = n * 10 + (c - '0');
      double scale = 0.1;
      for (char c : fraction) n += (c - '0') * scale, scale /= 10;
      return Value(negative ? -n : n);
    }
  }
  return original_;
}

}  // namespace pos
