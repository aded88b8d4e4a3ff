/*
 * Tests the help screens against the helpers that produce their content. stockHelpDates derives
 * the date strings from a day and a date format, and the fixed row tables give each text line with
 * its screen row. The HELPPRIN and HELPSTK routines draw those rows in framed boxes and wait for a
 * key. While waiting they run hot keys on top, then restore the screen, colour, console echo and
 * key bindings. The fixture's before-wait hook takes a snapshot at each wait, so the tests can
 * read the help as it stands while it is shown.
 */
#include "reports/help_screens.h"

#include <gtest/gtest.h>

#include "platform/value/value.h"
#include "reports/help_texts.h"
#include "support/toolkit_fixture.h"

namespace pos {
namespace {

// One expected set of the five date strings that stockHelpDates returns for the given day.
struct DateCase {
  Date today;
  std::string skrg, awskrg, blkmrn, ot, gt;
};

// The cases cross month and year ends and leap rules: 2000 is leap (29/02) and 2100 is not
// (28/02). The gt string always reuses the first-of-month date, so 31/12/2024 gives 011224, not
// the next day's month.
TEST(StockHelpDates, DateTextsAroundMonthAndYearEnds) {
  const DateCase cases[] = {
      {Date::fromYmd(2024, 3, 5), "05/03/2024", "01/03/2024", "01/02/2024 s/d 29/02/2024",
       "06/03/2024", "010324"},
      {Date::fromYmd(2023, 3, 5), "05/03/2023", "01/03/2023", "01/02/2023 s/d 28/02/2023",
       "06/03/2023", "010323"},
      {Date::fromYmd(2024, 1, 1), "01/01/2024", "01/01/2024", "01/12/2023 s/d 31/12/2023",
       "02/01/2024", "010124"},
      {Date::fromYmd(2024, 1, 31), "31/01/2024", "01/01/2024", "01/12/2023 s/d 31/12/2023",
       "01/02/2024", "010124"},
      {Date::fromYmd(2024, 12, 31), "31/12/2024", "01/12/2024", "01/11/2024 s/d 30/11/2024",
       "01/01/2025", "011224"},
      {Date::fromYmd(2000, 3, 1), "01/03/2000", "01/03/2000", "01/02/2000 s/d 29/02/2000",
       "02/03/2000", "010300"},
      {Date::fromYmd(2100, 3, 31), "31/03/2100", "01/03/2100", "01/02/2100 s/d 28/02/2100",
       "01/04/2100", "010300"},
      {Date::fromYmd(2024, 8, 1), "01/08/2024", "01/08/2024", "01/07/2024 s/d 31/07/2024",
       "02/08/2024", "010824"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skrg);
    // Format "dd/mm/yyyy": gt takes characters 1-2, 4-5 and 9-10 of the first-of-month date; for
    // 01/03/2024 that is 01, 03 and 24.
    const auto d = stockHelpDates(c.today, "dd/mm/yyyy");
    EXPECT_EQ(d.skrg, c.skrg);
    EXPECT_EQ(d.awskrg, c.awskrg);
    EXPECT_EQ(d.blkmrn, c.blkmrn);
    EXPECT_EQ(d.ot, c.ot);
    EXPECT_EQ(d.gt, c.gt);
  }
  // In another format the texts follow it; GT still takes characters 1-2, 4-5 and 9-10.
  const auto us = stockHelpDates(Date::fromYmd(2024, 3, 5), "mm-dd-yyyy");
  // In mm-dd-yyyy the first of the month is 03-01-2024, and the same character positions give 03,
  // 01 and 24, hence 030124.
  EXPECT_EQ(us.skrg, "03-05-2024");
  EXPECT_EQ(us.gt, "030124");
}

TEST(HelpTexts, RowsHaveTheirWidths) {
  const auto p = printerHelpRows();
  // The printer help has 18 rows placed from screen row 2 onward; each is padded to 72 characters
  // so that drawing it covers the old contents.
  ASSERT_EQ(p.size(), 18u);
  for (size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].row, int(i) + 2);
    EXPECT_EQ(p[i].text.size(), 72u) << p[i].row;
  }
  EXPECT_EQ(p[4].text.substr(0, 54), "  misal nama printer sharing PRINTER2, ip 192.168.1.10");
  EXPECT_EQ(p[6].text.substr(0, 23), "      set NIAGOCFG=F100");
  EXPECT_EQ(p[7].text.substr(0, 58),
            "      net use lpt1 \\\\192.168.1.10\\printer2 /persistent:yes");
  const auto d = stockHelpDates(Date::fromYmd(2024, 3, 5), "dd/mm/yyyy");
  // Boxes 1 and 3 are padded to fixed widths. Box 2 rows may be shorter, because the routine pads
  // them to 34 when drawing (checked in the stock help test).
  for (const auto& r : stockHelpBox1(d)) EXPECT_EQ(r.text.size(), 41u) << r.row;
  for (const auto& r : stockHelpBox3()) EXPECT_EQ(r.text.size(), 40u) << r.row;
  for (const auto& r : stockHelpBox2(d))
    EXPECT_LE(r.text.size(), 34u) << r.row;  // inside the frame of columns 44 to 79
}

// Both help routines are called directly, and their waits are observed through hooks.
class HelpScreens : public testing::ToolkitFixture {
 protected:
  // Bound keys are routed to the routine table with no arguments, as the program's key handling
  // would do.
  HelpScreens() {
    keys.setDispatcher(
        [this](const std::string& routine, int) { routines.call(ctx, routine, {}); });
    // PROBE records the screen a hot key finds, then writes to row 24, so that a later wait can
    // show whether the help was redrawn over it.
    routines.add("PROBE", [this](Context& c, const Args&) -> Value {
      probeSawScreen = screenText();
      c.screen->say(24, 0, "probe ran");
      return {};
    });
    ctx.settings.dateFormat = "dd/mm/yyyy";
    // At every key wait this records the screen, the console echo flag and whether F7 and F10 are
    // bound, in call order.
    keys.setBeforeWait([this] {
      atWaits.push_back(screenText());
      echoAtWait.push_back(ctx.settings.consoleOutput);
      bindingsAtWait.push_back(
          {keys.binding(key::F7).has_value(), keys.binding(key::F10).has_value()});
    });
  }
  std::string probeSawScreen;
  std::vector<bool> echoAtWait;
  std::vector<std::pair<bool, bool>> bindingsAtWait;
};

// The help must appear in its frame, disable its own key and echo while waiting, and then put
// everything back.
TEST_F(HelpScreens, PrinterHelpShowsEveryRowAndLeavesNothingBehind) {
  screen.setColor("w+/1");
  screen.say(10, 10, "under the help");
  const std::string before = screenText();
  keys.bind(key::F7, "HELPPRIN");
  // F7 is unbound during the wait, so typing it ends the wait as an ordinary key instead of
  // starting the help again.
  script.type(key::F7);  // its own key ends the wait like any other
  routines.call(ctx, "HELPPRIN", {Value("X"), Value(1), Value("")});
  ASSERT_EQ(atWaits.size(), 1u);
  const std::string shown = atWaits[0];
  for (const auto& r : printerHelpRows())
    EXPECT_EQ(row(shown, r.row).substr(7, 72), r.text) << r.row;
  // The frame spans columns 6 to 79 on rows 1 and 20, and the text starts one column inside it, at
  // 7.
  EXPECT_EQ(row(shown, 1).substr(6, 74), "\xD5" + std::string(72, '\xCD') + "\xB8");
  EXPECT_EQ(row(shown, 20).substr(6, 74), "\xD4" + std::string(72, '\xCD') + "\xBE");
  // Row 21 lies below the frame and must be untouched while the help is shown.
  EXPECT_EQ(row(shown, 21), row(before, 21));
  EXPECT_EQ(bindingsAtWait[0].first, false);  // F7 unbound while it runs
  EXPECT_EQ(echoAtWait[0], false);
  EXPECT_TRUE(ctx.settings.consoleOutput);
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(screen.color(), "w+/1");
  EXPECT_EQ(keys.binding(key::F7), "HELPPRIN");
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
}

// The cells' colour as a hot key run inside the wait finds them.
TEST_F(HelpScreens, HelpTextsAreBlackOnWhite) {
  // Stays -1 unless the hot key actually ran during the wait.
  int attr = -1;
  routines.add("ATTR", [&](Context& c, const Args&) -> Value {
    attr = c.screen->at(2, 7).attr;
    return {};
  });
  keys.bind(key::F6, "ATTR");
  script.type(key::F6);
  script.type(key::Esc);
  // F6 runs ATTR inside the wait, reading cell (2,7) while the help is drawn; Esc then ends the
  // wait.
  HELPPRIN(ctx);
  EXPECT_EQ(attr, 0x70);
}

// F6 runs PROBE while the help waits, and the following 'x' ends the second wait.
TEST_F(HelpScreens, AHotKeyRunsOnTopAndTheWaitGoesOn) {
  clock.fixToday(Date::fromYmd(2024, 3, 5));
  keys.bind(key::F6, "PROBE");
  ctx.vars.declarePrivate("OLD", Value("caller's"));
  script.type(key::F6);
  script.type('x');
  HELPSTK(ctx);
  EXPECT_NE(probeSawScreen.find("SETIAP HARI BUKA"), std::string::npos);  // on top of the help
  // Two snapshots: the wait before F6 and the wait resumed after PROBE, which still shows PROBE's
  // row 24.
  ASSERT_EQ(atWaits.size(), 2u);  // the wait went on after the handler
  EXPECT_NE(row(atWaits[1], 24).find("probe ran"), std::string::npos);
  EXPECT_FALSE(bindingsAtWait[0].second);
  EXPECT_EQ(keys.binding(key::F10), "HELPSTK");
  // Whatever the help stores in OLD lands in the caller's private OLD, which ends up holding the
  // current screen colour.
  EXPECT_EQ(ctx.vars.get("OLD").str(), screen.color());  // the caller's OLD took the colour
}

// Fixes today's date so that the three boxes show known dates.
TEST_F(HelpScreens, StockHelpShowsThreeBoxesWithTodaysDates) {
  clock.fixToday(Date::fromYmd(2024, 3, 5));
  const std::string before = screenText();
  script.type(key::Enter);
  routines.call(ctx, "HELPSTK", {});
  ASSERT_EQ(atWaits.size(), 1u);
  const std::string s = atWaits[0];
  const auto d = stockHelpDates(Date::fromYmd(2024, 3, 5), "dd/mm/yyyy");
  for (const auto& r : stockHelpBox1(d)) EXPECT_EQ(row(s, r.row).substr(2, 41), r.text) << r.row;
  for (const auto& r : stockHelpBox2(d))
    EXPECT_EQ(row(s, r.row).substr(45, 34), r.text + std::string(34 - r.text.size(), ' ')) << r.row;
  for (const auto& r : stockHelpBox3()) EXPECT_EQ(row(s, r.row).substr(2, 40), r.text) << r.row;
  EXPECT_EQ(row(s, 7).substr(2, 41), "Terus masukan tanggal hari ini 05/03/2024");
  EXPECT_EQ(row(s, 7).substr(45, 31), "  tgl 01/02/2024 s/d 29/02/2024");
  EXPECT_EQ(row(s, 13).substr(45, 34), "  Isi ambil file dengan GT010324  ");
  EXPECT_EQ(row(s, 18).substr(45, 33), "    Tgl opname    : 06/03/2024   ");
  // Box 3 is drawn over the bottom of box 1's cleared region: its frame at row 9.
  EXPECT_EQ(row(s, 9).substr(1, 43), "\xD5" + std::string(41, '\xCD') + "\xB8");
  // Row 8 holds a bottom frame at the same columns as box 3's top frame, which is drawn one row
  // lower.
  EXPECT_EQ(row(s, 8).substr(1, 43), "\xD4" + std::string(41, '\xCD') + "\xBE");
  EXPECT_EQ(row(s, 19).substr(44, 36), "\xD4" + std::string(34, '\xCD') + "\xBE");
  // After the key everything drawn is undone and the screen matches the snapshot taken before the
  // call.
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
}

}  // namespace
}  // namespace pos
