/*
 * Shows the current area's records in a scrolling grid under column headings and calls a
 * key-handler routine as the user moves. browseTable checks the window and runs a TableBrowser,
 * which keeps rows_ as a window of up to rowCount_ records read through BrowseCells, with cur_ the
 * highlighted row and colPos_ and leftCol_ the column position and scroll. Moves reposition the
 * workspace from stored record numbers, since reads and handler calls move the record pointer. The
 * handler gets mode 0 to 3 when no key waits and 4 for keys the browser leaves; its result 0 ends
 * the browse and 2 re-reads the view.
 */
#include "platform/widgets/table_browser.h"

#include <algorithm>

#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/widgets/browse_cells.h"
#include "platform/widgets/light_bar_menu.h"

namespace pos {

namespace {

constexpr char kColumnSeparator = '\xB3';  // │
constexpr char kHeadingLine = '\xC4';      // ─
constexpr char kHeadingCross = '\xC5';     // ┼

// Each ';' starts a new line: "Qty;Sold" gives two lines, and an empty heading one empty line.
std::vector<std::string> headingLines(const std::string& heading) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    const size_t semi = heading.find(';', from);
    lines.push_back(
        heading.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
    if (semi == std::string::npos) return lines;
    from = semi + 1;
  }
}

class TableBrowser {
 public:
  TableBrowser(Context& ctx, const BrowseWindow& w, const std::vector<BrowseColumn>& columns,
               std::string_view handler)
      : ctx_(ctx),
        ws_(*ctx.tables),
        w_(w),
        area_(ws_.current()),
        cells_(ctx, area_, columns),
        handler_(handler) {
    for (const auto& c : columns) headings_.push_back(headingLines(c.heading));
    for (const auto& h : headings_) headingRows_ = std::max(headingRows_, int(h.size()));
    // One row under the headings holds the rule, so data starts after it; with top 0, bottom 10
    // and two heading lines, dataTop_ is 3 and rowCount_ 8.
    dataTop_ = w_.top + headingRows_ + 1;
    rowCount_ = std::max(1, w_.bottom - dataTop_ + 1);
    const Screen& s = *ctx.screen;
    standard_ = s.standardAttr();
    bar_ = lightBarAttr(s.standardAttr(), s.enhancedAttr());
  }

  void run();

 private:
  struct Row {
    uint32_t recno;
    std::vector<std::string> cells;
  };

  // --- records
  Row readRow() { return {ws_.recno(), cells_.read()}; }
  bool settle();  // the current record usable, or an empty view
  void fillAround(uint32_t recno, int preferredRow);
  void goRow(size_t i) {
    ws_.select(area_);
    ws_.go(rows_[i].recno);
  }
  // --- moves
  bool handleKey(int k);
  void up();
  void down();
  void pageUp();
  void pageDown();
  void top();
  void bottom();
  // --- drawing
  void layout();
  void drawAll();
  void drawRow(int i);
  void sayIn(int row, int col, std::string_view text, uint8_t attr);
  // --- the handler; false when it ends the browse
  bool callHandler(int mode);

  Context& ctx_;
  Workspace& ws_;
  BrowseWindow w_;
  int area_;
  BrowseCells cells_;
  std::string handler_;
  std::vector<std::vector<std::string>> headings_;
  int headingRows_ = 1, dataTop_ = 0, rowCount_ = 1;
  std::vector<int> widths_;
  bool widthsKnown_ = false;
  std::vector<Row> rows_;
  int cur_ = 0;           // highlighted row
  size_t colPos_ = 0;     // current column
  size_t leftCol_ = 0;    // first column on the screen
  size_t shownCols_ = 0;  // how many fit from leftCol_
  bool hitTop_ = false, hitBottom_ = false;
  uint8_t standard_, bar_;
};

// If the current record fails the filter, one record is skipped; at end of file it goes to the
// last record, and false means the area is unused or still at end, an empty view.
bool TableBrowser::settle() {
  ws_.select(area_);
  if (!ws_.used()) return false;
  if (!ws_.eof()) {
    const std::string filter = ws_.filter();
    if (!filter.empty()) {
      const Value pass = ws_.eval(filter);
      if (pass.isLogical() && !pass.logical()) ws_.skip(1);
    }
  }
  if (ws_.eof()) ws_.goBottom();
  return !ws_.eof();
}

// With rowCount_ 5, preferredRow 0 and recno second-to-last, below gets one row, the refill above
// adds three, and cur_ ends at 3.
void TableBrowser::fillAround(uint32_t recno, int preferredRow) {
  ws_.select(area_);
  std::vector<Row> above;
  ws_.go(recno);
  Row current = readRow();
  bool atTop = false;
  for (int i = 0; i < preferredRow; ++i) {
    ws_.skip(-1);
    if (ws_.bof()) {
      atTop = true;
      break;
    }
    above.push_back(readRow());
  }
  std::vector<Row> below;
  ws_.go(recno);
  while (int(above.size() + 1 + below.size()) < rowCount_) {
    ws_.skip(1);
    if (ws_.eof()) break;
    below.push_back(readRow());
  }
  // Near the end: more records above, so the window stays full.
  if (!atTop && int(above.size() + 1 + below.size()) < rowCount_) {
    ws_.go(above.empty() ? recno : above.back().recno);
    while (int(above.size() + 1 + below.size()) < rowCount_) {
      ws_.skip(-1);
      if (ws_.bof()) break;
      above.push_back(readRow());
    }
  }
  rows_.clear();
  for (auto it = above.rbegin(); it != above.rend(); ++it) rows_.push_back(std::move(*it));
  cur_ = int(rows_.size());
  rows_.push_back(std::move(current));
  for (auto& r : below) rows_.push_back(std::move(r));
  // Leaves the record pointer on recno.
  ws_.go(recno);
  if (!widthsKnown_) layout();
}

void TableBrowser::layout() {
  widths_.clear();
  for (size_t i = 0; i < cells_.size(); ++i) {
    // A column is as wide as the largest of its field width, heading lines and first row's cell,
    // and at least 1.
    int w = std::max(1, cells_.fieldWidth(i));
    for (const auto& line : headings_[i]) w = std::max(w, int(line.size()));
    if (!rows_.empty()) w = std::max(w, int(rows_[0].cells[i].size()));
    widths_.push_back(w);
  }
  // With no rows the widths are not final, so a later fill computes them again.
  widthsKnown_ = !rows_.empty();
}

void TableBrowser::sayIn(int row, int col, std::string_view text, uint8_t attr) {
  // Clips to the window: rows outside are dropped and text is cut at the right edge.
  if (row < w_.top || row > w_.bottom || col > w_.right) return;
  const size_t room = size_t(w_.right - col + 1);
  ctx_.screen->say(row, col, text.substr(0, room), attr);
}

void TableBrowser::drawAll() {
  if (widths_.empty()) layout();
  // Keep the current column on the screen.
  if (colPos_ < leftCol_) leftCol_ = colPos_;
  for (;;) {
    int x = w_.left;
    shownCols_ = 0;
    for (size_t c = leftCol_; c < widths_.size(); ++c) {
      if (shownCols_ > 0 && x + widths_[c] - 1 > w_.right) break;
      ++shownCols_;
      x += widths_[c] + 1;
    }
    if (colPos_ < leftCol_ + shownCols_ || leftCol_ >= colPos_) break;
    ++leftCol_;
  }
  ctx_.screen->clearRegion(w_.top, w_.left, w_.bottom, w_.right);
  const int width = w_.right - w_.left + 1;
  for (int r = 0; r < headingRows_; ++r)
    sayIn(w_.top + r, w_.left, std::string(size_t(width), ' '), standard_);
  std::string rule(size_t(width), kHeadingLine);
  int x = w_.left;
  for (size_t k = 0; k < shownCols_; ++k) {
    const size_t c = leftCol_ + k;
    for (int r = 0; r < headingRows_; ++r) {
      const std::string line =
          r < int(headings_[c].size()) ? headings_[c][size_t(r)] : std::string();
      // Numeric column headings are right-aligned within the column width.
      const int pad = cells_.numeric(c) ? widths_[c] - int(line.size()) : 0;
      sayIn(w_.top + r, x + std::max(0, pad), line, standard_);
      if (k + 1 < shownCols_)
        sayIn(w_.top + r, x + widths_[c], std::string(1, kColumnSeparator), standard_);
    }
    x += widths_[c] + 1;
    // A cross marks where each column separator meets the heading rule.
    if (k + 1 < shownCols_ && x - 1 - w_.left < width)
      rule[size_t(x - 1 - w_.left)] = kHeadingCross;
  }
  sayIn(dataTop_ - 1, w_.left, rule, standard_);
  for (int i = 0; i < rowCount_; ++i) drawRow(i);
}

void TableBrowser::drawRow(int i) {
  const int row = dataTop_ + i;
  const int width = w_.right - w_.left + 1;
  sayIn(row, w_.left, std::string(size_t(width), ' '), standard_);
  if (i >= int(rows_.size())) return;
  int x = w_.left;
  for (size_t k = 0; k < shownCols_; ++k) {
    const size_t c = leftCol_ + k;
    std::string text = rows_[size_t(i)].cells[c];
    // Numeric cells pad on the left, others on the right, then are cut to the column width.
    if (int(text.size()) < widths_[c]) {
      const size_t pad = size_t(widths_[c]) - text.size();
      if (cells_.numeric(c))
        text.insert(0, pad, ' ');
      else
        text.append(pad, ' ');
    }
    text.resize(size_t(widths_[c]));
    const bool current = i == cur_ && c == colPos_;
    sayIn(row, x, text, current ? bar_ : standard_);
    if (k + 1 < shownCols_) sayIn(row, x + widths_[c], std::string(1, kColumnSeparator), standard_);
    x += widths_[c] + 1;
  }
  if (i == cur_) {
    int cx = w_.left;
    // The cursor goes to the start of the current column, held inside the window.
    for (size_t c = leftCol_; c < colPos_; ++c) cx += widths_[c] + 1;
    ctx_.screen->setCursor(row, std::min(cx, w_.right));
  }
}

void TableBrowser::up() {
  // Inside the window only the two affected rows are redrawn; on the first row it reads the record
  // before, scrolls, and drops the bottom row when full.
  if (cur_ > 0) {
    --cur_;
    drawRow(cur_ + 1);
    drawRow(cur_);
    return;
  }
  goRow(0);
  ws_.skip(-1);
  if (ws_.bof()) {
    // The flag makes the next idle handler call report mode 1.
    hitTop_ = true;
    goRow(0);
    return;
  }
  rows_.insert(rows_.begin(), readRow());
  if (int(rows_.size()) > rowCount_) rows_.pop_back();
  for (int i = 0; i < rowCount_; ++i) drawRow(i);
}

void TableBrowser::down() {
  if (cur_ + 1 < int(rows_.size())) {
    ++cur_;
    drawRow(cur_ - 1);
    drawRow(cur_);
    return;
  }
  goRow(size_t(cur_));
  ws_.skip(1);
  if (ws_.eof()) {
    hitBottom_ = true;
    goRow(size_t(cur_));
    return;
  }
  rows_.push_back(readRow());
  // Past the bottom row the window scrolls: the top row is dropped.
  if (int(rows_.size()) > rowCount_) rows_.erase(rows_.begin());
  cur_ = int(rows_.size()) - 1;
  for (int i = 0; i < rowCount_; ++i) drawRow(i);
}

// A page on: the rows after the last one shown, each read once; the
// highlight keeps its row. Near the end the window ends on the last record,
// which is then highlighted.
void TableBrowser::pageDown() {
  goRow(rows_.size() - 1);
  std::vector<Row> next;
  while (int(next.size()) < rowCount_) {
    ws_.skip(1);
    if (ws_.eof()) break;
    next.push_back(readRow());
  }
  if (next.empty()) {  // the last record is on the screen
    if (cur_ + 1 == int(rows_.size())) hitBottom_ = true;
    cur_ = int(rows_.size()) - 1;
  } else if (int(next.size()) == rowCount_) {
    rows_ = std::move(next);
  } else {
    for (auto& r : next) rows_.push_back(std::move(r));
    // Keeps the last rowCount_ rows of old and new together, so the window ends on the last
    // record.
    rows_.erase(rows_.begin(), rows_.end() - std::min<long>(long(rows_.size()), rowCount_));
    cur_ = int(rows_.size()) - 1;
  }
  goRow(size_t(cur_));
  drawAll();
}

void TableBrowser::pageUp() {
  goRow(0);
  std::vector<Row> before;  // nearest first
  while (int(before.size()) < rowCount_) {
    ws_.skip(-1);
    if (ws_.bof()) break;
    before.push_back(readRow());
  }
  if (before.empty()) {  // the first record is on the screen
    if (cur_ == 0) hitTop_ = true;
    cur_ = 0;
  } else {
    std::vector<Row> rows(std::make_move_iterator(before.rbegin()),
                          std::make_move_iterator(before.rend()));
    const bool full = int(rows.size()) == rowCount_;
    for (auto& r : rows_) rows.push_back(std::move(r));
    // The old rows follow the new ones and are cut to rowCount_; the highlight keeps its row only
    // when a full page was read.
    rows.resize(size_t(rowCount_ < int(rows.size()) ? rowCount_ : int(rows.size())));
    rows_ = std::move(rows);
    if (!full) cur_ = 0;
  }
  goRow(size_t(cur_));
  drawAll();
}

void TableBrowser::top() {
  const uint32_t was = rows_[size_t(cur_)].recno;
  ws_.select(area_);
  ws_.goTop();
  // Top counts as hit only when already on the first record in the first row.
  if (ws_.recno() == was && cur_ == 0) hitTop_ = true;
  fillAround(ws_.recno(), 0);
  drawAll();
}

void TableBrowser::bottom() {
  const uint32_t was = rows_[size_t(cur_)].recno;
  ws_.select(area_);
  ws_.goBottom();
  if (ws_.recno() == was) hitBottom_ = true;
  // The last record is placed on the bottom row.
  fillAround(ws_.recno(), rowCount_ - 1);
  drawAll();
}

bool TableBrowser::handleKey(int k) {
  // Reached only with rows on the screen, so widths_ has been laid out.
  const size_t last = widths_.size() - 1;
  switch (k) {
    case key::Up:
      up();
      return true;
    case key::Down:
      down();
      return true;
    case key::PgUp:
      pageUp();
      return true;
    case key::PgDn:
      pageDown();
      return true;
    case key::CtrlPgUp:
      top();
      return true;
    case key::CtrlPgDn:
      bottom();
      return true;
    case key::Left:
      if (colPos_ > 0) --colPos_;
      break;
    case key::Right:
      if (colPos_ < last) ++colPos_;
      break;
    case key::Home:
      colPos_ = leftCol_;
      break;
    case key::End:
      colPos_ = leftCol_ + shownCols_ - 1;
      break;
    case key::CtrlHome:
      colPos_ = 0;
      break;
    case key::CtrlEnd:
      colPos_ = last;
      break;
    case key::CtrlLeft:
      if (leftCol_ > 0) --leftCol_;
      colPos_ = std::max(colPos_, leftCol_);
      break;
    case key::CtrlRight:
      // Scrolls right only while columns remain beyond those shown.
      if (leftCol_ + shownCols_ <= last) ++leftCol_;
      colPos_ = std::max(colPos_, leftCol_);
      break;
    default:
      return false;
  }
  // Brings colPos_ back among the shown columns after any column move.
  if (colPos_ >= leftCol_ + shownCols_) leftCol_ = colPos_ - shownCols_ + 1;
  drawAll();
  return true;
}

bool TableBrowser::callHandler(int mode) {
  ws_.select(area_);
  // The handler sees the highlighted record as the current one.
  if (!rows_.empty()) ws_.go(rows_[size_t(cur_)].recno);
  // The handler gets the mode and the 1-based current column.
  const Value r = ctx_.routines->call(ctx_, handler_, {Value(mode), Value(int(colPos_) + 1)});
  ws_.select(area_);
  // A result that is not a number counts as 1: go on.
  const int result = r.isNumber() ? int(r.num()) : 1;
  if (result == 0) return false;
  if (result == 2) {
    if (settle()) {
      // Result 2 refills around the record the handler left, keeping the highlight's row when it
      // fits.
      fillAround(ws_.recno(), std::min(cur_, rowCount_ - 1));
    } else {
      rows_.clear();
      cur_ = 0;
    }
    drawAll();
  } else if (!rows_.empty()) {
    // Otherwise returns to the highlighted record, which the handler may have moved from.
    ws_.go(rows_[size_t(cur_)].recno);
  }
  return true;
}

void TableBrowser::run() {
  if (settle()) fillAround(ws_.recno(), 0);
  drawAll();
  for (;;) {
    // A key typed ahead runs its handler too: the browser is a wait for a key.
    std::optional<int> k = ctx_.keys->wait(0.0);
    if (!k) {
      // Mode 3 for an empty view, 1 after hitting the top, 2 after the bottom, 0 otherwise; the
      // flags clear once reported.
      const int mode = rows_.empty() ? 3 : hitTop_ ? 1 : hitBottom_ ? 2 : 0;
      hitTop_ = hitBottom_ = false;
      if (!callHandler(mode)) return;
      k = ctx_.keys->wait();
    }
    // Browser keys are handled only when rows exist; any other key goes to the handler as mode 4.
    if (!rows_.empty() && handleKey(*k)) continue;
    if (!callHandler(4)) return;
  }
}

}  // namespace

void browseTable(Context& ctx, const BrowseWindow& window, const std::vector<BrowseColumn>& columns,
                 std::string_view keyHandler) {
  // Three rows means bottom − top of at least 2: heading, rule and one data row.
  if (window.bottom - window.top < 2 || window.right < window.left || columns.empty())
    throw RtError("A browse needs a window of three rows and a column", "browse");
  TableBrowser(ctx, window, columns, keyHandler).run();
}

}  // namespace pos
