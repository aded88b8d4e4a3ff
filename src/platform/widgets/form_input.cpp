/*
 * Collects input fields for a form and then edits them one after another. field records each field
 * and shows its current value; read takes the whole list, so the next form starts empty, and edits
 * each field in turn, forward on Enter, Down or a filled last position and back on Up, until Esc
 * or stepping past the last field. Each edit builds a fresh FieldEditor from the variable and
 * assigns back only changed values.
 */
#include "platform/widgets/form_input.h"

#include "platform/keys/keyboard.h"
#include "platform/screen/presentation.h"
#include "platform/screen/screen.h"
#include "platform/tone/tone.h"
#include "platform/value/text.h"

namespace pos {
namespace {

// The toolkit's bell tone (the same as BELL's).
void bell(Context& ctx) {
  presentNow(ctx);
  if (ctx.tone) ctx.tone->play(normalizeTone(261.63, 8));
}

// Restores the name a hot key is told about when a reading ends.
class ReadingName {
 public:
  explicit ReadingName(Keyboard& k) : k_(k), saved_(k.reading()) {}
  ~ReadingName() { k_.setReading(saved_); }

 private:
  Keyboard& k_;
  std::string saved_;
};

}  // namespace

bool& formInsertMode() {
  // A function-local static, so insert mode lasts across fields and readings.
  static bool insert = false;
  return insert;
}

void FormInput::show(const Field& f, const std::string& text) {
  ctx_.screen->say(f.row, f.col, text, f.attr);
}

void FormInput::field(std::string_view variable, int row, int col, std::string_view picture) {
  Field f{upper(variable), row, col, std::string(picture), ctx_.screen->enhancedAttr()};
  FieldEditor ed(ctx_.vars.get(f.name), f.picture, ctx_.settings.dateFormat);
  show(f, ed.buffer());
  fields_.push_back(std::move(f));
}

int FormInput::edit(const Field& f) {
  FieldEditor ed(ctx_.vars.get(f.name), f.picture, ctx_.settings.dateFormat);
  ctx_.keys->setReading(f.name);
  for (;;) {
    show(f, ed.buffer());
    ctx_.screen->setCursor(f.row, f.col + ed.cursor());
    const int k = ctx_.keys->wait();
    int move = 0;
    if (k == key::Esc) {
      // Esc redraws the variable's unchanged value and returns 0, which ends read.
      show(f, ed.display(ctx_.vars.get(f.name)));
      return 0;
    } else if (k == key::Enter || k == key::Down) {
      move = 1;
    } else if (k == key::Up) {
      move = -1;
    } else if (k == key::Ins) {
      formInsertMode() = !formInsertMode();
      continue;
    } else if (ed.key(k, formInsertMode()) == FieldEditor::Outcome::Filled) {
      move = 1;
    }
    if (move == 0) continue;
    // An invalid date rings the bell and keeps the field open; the move is dropped.
    if (!ed.valid()) {
      bell(ctx_);
      continue;
    }
    if (ed.changed()) ctx_.vars.assign(f.name, ed.value());
    show(f, ed.display(ed.value()));
    return move;
  }
}

int FormInput::read() {
  std::vector<Field> fields;
  // Swapping empties fields_, so field calls after this reading start a new list.
  fields.swap(fields_);
  ReadingName restore(*ctx_.keys);
  size_t i = 0;
  while (i < fields.size()) {
    const int move = edit(fields[i]);
    if (move == 0) break;
    if (move < 0) {
      // Up on the first field stays on it.
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
  return ctx_.keys->lastKey();
}

}  // namespace pos
