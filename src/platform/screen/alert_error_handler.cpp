/*
 * Shows an error as a centred, framed box with the choices the error allows (Quit always, Retry
 * and Default when permitted) and returns the one the user picks. decide lays out the text and
 * buttons. ask saves the screen state, then draws and reads keys in a loop, and restores
 * everything when it returns or throws. Choosing Quit never returns, since it ends the program
 * through quitWithError.
 */
#include "platform/screen/alert_error_handler.h"

#include <algorithm>
#include <cctype>

namespace pos {
namespace {

constexpr const char* kDoubleFrame = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA ";
constexpr const char* kColourAlert = "W+/R,N/W";
constexpr const char* kMonoAlert = "N/W,W+/N";
constexpr size_t kMaxText = 70;  // inner width at most; longer text is wrapped
constexpr size_t kMaxLines = 8;
constexpr int kGap = 2;  // blanks between two choices

struct Choice {
  ErrorChoice choice;
  std::string label;
};

// Splits text into lines of at most `width`, at blanks where it can; a
// line break in the text always starts a new line.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  size_t pos = 0;
  // At most kMaxLines lines are made, and any text beyond that is dropped. Blanks at the start of
  // a line, and empty lines, are skipped.
  while (pos < text.size() && lines.size() < kMaxLines) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
      continue;
    }
    if (pos >= text.size()) break;
    const size_t lineEnd = std::min(text.find('\n', pos), text.size());
    size_t len = std::min(width, lineEnd - pos);
    if (pos + len < lineEnd) {
      const size_t blank = text.rfind(' ', pos + len);
      // With width 10 and "alpha beta gamma", the blank at index 10 ends the first line as "alpha
      // beta", and the next pass skips that blank.
      if (blank != std::string::npos && blank > pos) len = blank - pos;
    }
    lines.push_back(text.substr(pos, len));
    pos += len;
  }
  return lines;
}

}  // namespace

struct AlertErrorHandler::Layout {
  std::vector<std::string> lines;
  std::vector<Choice> choices;
  int top = 0, left = 0, bottom = 0, right = 0;
  int choicesRow = 0;
  std::vector<int> choiceCols;
};

AlertErrorHandler::AlertErrorHandler(Screen& screen, Keyboard& keys,
                                     std::function<std::vector<std::string>()> callChain,
                                     std::function<void()> present)
    : screen_(screen),
      keys_(keys),
      callChain_(std::move(callChain)),
      present_(std::move(present)) {}

void AlertErrorHandler::draw(const Layout& l, size_t selected) {
  screen_.box(l.top, l.left, l.bottom, l.right, kDoubleFrame);
  for (size_t i = 0; i < l.lines.size(); ++i) {
    const int width = static_cast<int>(l.lines[i].size());
    screen_.say(l.top + 2 + static_cast<int>(i), (l.left + l.right + 1 - width) / 2, l.lines[i]);
  }
  for (size_t i = 0; i < l.choices.size(); ++i) {
    const uint8_t attr = i == selected ? screen_.enhancedAttr() : screen_.standardAttr();
    screen_.say(l.choicesRow, l.choiceCols[i], " " + l.choices[i].label + " ", attr);
  }
  if (present_) present_();
}

ErrorChoice AlertErrorHandler::decide(const RtError& e) {
  Layout l;
  // The description comes first, then operation and subject wrapped on their own, so the box can
  // hold up to twice kMaxLines text lines.
  l.lines = wrap(e.description.empty() ? std::string("Error") : e.description, kMaxText);
  std::string what = e.operation;
  if (!e.subject.empty()) what += (what.empty() ? "" : ": ") + e.subject;
  for (const std::string& line : wrap(what, kMaxText)) l.lines.push_back(line);

  l.choices.push_back({ErrorChoice::Quit, "Quit"});
  if (e.canRetry) l.choices.push_back({ErrorChoice::Retry, "Retry"});
  if (e.canDefault) l.choices.push_back({ErrorChoice::Default, "Default"});

  // Starting at -kGap cancels the gap after the last choice: Quit and Retry give -2 + 8 + 9 = 15
  // columns.
  int choicesWidth = -kGap;
  for (const Choice& c : l.choices) choicesWidth += static_cast<int>(c.label.size()) + 2 + kGap;
  int inner = choicesWidth;
  for (const std::string& line : l.lines) inner = std::max(inner, static_cast<int>(line.size()));
  inner += 4;                                               // two blanks each side
  const int height = static_cast<int>(l.lines.size()) + 5;  // frame, blank, text, blank, choices
  // The box is centred on the screen: inner + 2 is its width including the frame, and right is the
  // frame's right column.
  l.left = (Screen::kCols - inner - 2) / 2;
  l.right = l.left + inner + 1;
  l.top = (Screen::kRows - height) / 2;
  l.bottom = l.top + height - 1;
  l.choicesRow = l.bottom - 1;
  // Choices are centred the same way as the text lines, with left + right + 1 as twice the box's
  // centre.
  int col = (l.left + l.right + 1 - choicesWidth) / 2;
  for (const Choice& c : l.choices) {
    l.choiceCols.push_back(col);
    col += static_cast<int>(c.label.size()) + 2 + kGap;
  }

  const ErrorChoice chosen = ask(l);
  // The box's state is already restored when ask returns, so presenting here shows the screen as
  // it was before the alert.
  if (present_) present_();
  if (chosen == ErrorChoice::Quit)
    quitWithError(e, callChain_ ? callChain_() : std::vector<std::string>{});
  return chosen;
}

ErrorChoice AlertErrorHandler::ask(const Layout& l) {
  // Everything the box changes comes back, also when a key wait throws.
  class Saved {
   public:
    explicit Saved(Screen& s)
        : s_(s),
          image_(s.saveAll()),
          colour_(s.color()),
          row_(s.row()),
          col_(s.col()),
          shape_(s.cursorShape()) {}
    ~Saved() {
      s_.restoreAll(image_);
      s_.setColor(colour_);
      s_.setCursor(row_, col_);
      s_.setCursorShape(shape_);
    }

   private:
    Screen& s_;
    std::string image_, colour_;
    int row_, col_, shape_;
  } saved(screen_);

  screen_.setColor(screen_.settings().colorDisplay ? kColourAlert : kMonoAlert);
  screen_.setCursorShape(0);
  const size_t n = l.choices.size();
  size_t selected = 0;
  for (;;) {
    draw(l, selected);
    const int k = keys_.wait();
    // Left and Right wrap around, so with three choices, Left from the first selects the third.
    if (k == key::Left) {
      selected = (selected + n - 1) % n;
    } else if (k == key::Right) {
      selected = (selected + 1) % n;
    } else if (k == key::Enter) {
      return l.choices[selected].choice;
    } else if (k > 0 && k < 256) {
      // A letter key picks the choice whose label starts with that letter, in either case.
      for (const Choice& c : l.choices)
        if (std::toupper(k) == c.label[0]) return c.choice;
    }
  }
}

}  // namespace pos
