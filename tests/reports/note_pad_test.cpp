/*
 * Tests the CHAT note pad, a framed window holding a ten-row list over a one-line input field.
 * Each key typed is one wait, as the fixture's snapshots record. Enter, or a 30th character, moves
 * the input into the list; once ten rows are used, the list scrolls up by one. Esc closes the
 * window, drops any unfinished input and restores the screen, the bindings and the cursor.
 */
#include "reports/note_pad.h"

#include <gtest/gtest.h>

#include "support/toolkit_fixture.h"

namespace pos {
namespace {

// Bound keys are dispatched to their routines, so a binding left active inside the pad would run.
class NotePad : public testing::ToolkitFixture {
 protected:
  NotePad() {
    keys.setDispatcher(
        [this](const std::string& routine, int) { routines.call(ctx, routine, {}); });
  }
  Value chat() { return routines.call(ctx, "CHAT", {}); }
  // The 30 list and input columns of a row, starting at column 2 inside the frame.
  std::string listRow(const std::string& s, int r) { return row(s, r).substr(2, 30); }
  // Pads t to the 30-column list width; t must not be longer than 30.
  static std::string line(const std::string& t) { return t + std::string(30 - t.size(), ' '); }
};

TEST_F(NotePad, EscAtOnceClosesAnEmptyWindow) {
  screen.say(5, 5, "caller");
  const std::string before = screenText();
  keys.bind(key::AltF2, "CHAT");
  script.type(key::Esc);
  // CHAT returns 0 here, after a single wait.
  EXPECT_EQ(chat(), Value(0));
  ASSERT_EQ(atWaits.size(), 1u);
  const std::string s = atWaits[0];
  EXPECT_EQ(row(s, 2).substr(1, 32), "\xD5" + std::string(30, '\xCD') + "\xB8");
  EXPECT_EQ(row(s, 15).substr(1, 32), "\xD4" + std::string(30, '\xCD') + "\xBE");
  // Row 13 separates the list (rows 3-12) from the input field on row 14.
  EXPECT_EQ(listRow(s, 13), std::string(30, '\xC4'));
  for (int r = 3; r <= 12; ++r) EXPECT_EQ(listRow(s, r), std::string(30, ' ')) << r;
  EXPECT_EQ(screenText(), before);
  // The cursor shape after closing is 3.
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(keys.binding(key::AltF2), "CHAT");
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
}

TEST_F(NotePad, TenLinesFillTheListAndLaterOnesScroll) {
  for (int i = 1; i <= 12; ++i) {
    script.type("line " + std::to_string(i));
    script.type(key::Enter);
  }
  script.type(key::Esc);
  chat();
  // One wait a key: the text and Enter of each entry, then Esc.
  ASSERT_EQ(atWaits.size(), 9u * 7 + 3 * 8 + 1);
  // Adds up the waits of the earlier entries, each its length plus one for Enter. For n = 11 that
  // is 9×7 + 8 = 71.
  auto beforeEntry = [&](int n) {  // first wait of entry n (1-based)
    size_t at = 0;
    for (int i = 1; i < n; ++i) at += ("line " + std::to_string(i)).size() + 1;
    return atWaits[at];
  };
  const std::string ten = beforeEntry(11);
  for (int r = 3; r <= 12; ++r)
    EXPECT_EQ(listRow(ten, r), line("line " + std::to_string(r - 2))) << r;
  const std::string eleven = beforeEntry(12);
  for (int r = 3; r <= 12; ++r)
    EXPECT_EQ(listRow(eleven, r), line("line " + std::to_string(r - 1))) << r;
  const std::string last = atWaits.back();
  EXPECT_EQ(listRow(last, 3), line("line 3"));
  EXPECT_EQ(listRow(last, 12), line("line 12"));
  EXPECT_EQ(listRow(last, 14), std::string(30, ' '));  // the input field blank again
}

// Both ways an entry ends, checked through the final list rows.
TEST_F(NotePad, AnEmptyLineTakesARowAndAFullLineEndsItsEntry) {
  script.type(key::Enter);            // nothing typed
  // No Enter follows: the full field moves to the list by itself, and "after" starts a fresh
  // entry.
  script.type(std::string(30, 'x'));  // the 30th character ends the entry
  script.type("after");
  script.type(key::Enter);
  script.type(key::Esc);
  chat();
  const std::string last = atWaits.back();
  EXPECT_EQ(listRow(last, 3), std::string(30, ' '));
  EXPECT_EQ(listRow(last, 4), std::string(30, 'x'));
  EXPECT_EQ(listRow(last, 5), line("after"));
  EXPECT_EQ(listRow(last, 6), std::string(30, ' '));
}

// Inside the pad, AltF2 is typed into the input instead of reopening CHAT, and Esc throws away the
// unfinished second entry.
TEST_F(NotePad, AltF2InsideDoesNothingAndEscOnASecondLineDropsIt) {
  keys.bind(key::AltF2, "CHAT");
  script.type("one");
  script.type(key::Enter);
  script.type(key::AltF2);  // no handler while the pad is open: an ordinary key
  script.type("tw");
  script.type(key::Esc);
  chat();
  const std::string last = atWaits.back();
  EXPECT_EQ(listRow(last, 3), line("one"));
  // "tw" was never entered, so it does not reach the list.
  EXPECT_EQ(listRow(last, 4), std::string(30, ' '));
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);  // one window, not a second CHAT on top
  EXPECT_EQ(keys.binding(key::AltF2), "CHAT");
}

}  // namespace
}  // namespace pos
