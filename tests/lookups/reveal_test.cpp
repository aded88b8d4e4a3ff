// POROS and POROS1: each step of the reveal reaches the terminal before its
// pause on the virtual clock; odd and empty texts; texts wider than the row.
#include "lookups/reveal.h"

#include <gtest/gtest.h>

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// Row `row` at every present, with the virtual time it was shown at.
struct TimedRow : Display {
  TimedRow(VirtualClock& c, int r) : clock(c), row(r) {}
  void present(const Screen& s) override {
    std::string text = s.rowText(row);
    if (shown.empty() || shown.back().second != text) shown.emplace_back(clock.nowUs(), text);
  }
  VirtualClock& clock;
  int row;
  std::vector<std::pair<int64_t, std::string>> shown;
};

std::string rowWith(int col, const std::string& text) {
  std::string r(80, ' ');
  r.replace(size_t(col), text.size(), text);
  return r;
}

class Reveal : public ToolkitFixture {
 protected:
  Reveal() { ctx.display = &timed; }
  TimedRow timed{clock, 5};
};

TEST_F(Reveal, PorosShowsEachStepBeforeItsPauseAndLosesAnOddLastCharacter) {
  ctx.vars.declarePrivate("Y", Value(0));
  ctx.vars.declarePrivate("TENGAH", Value(0));
  screen.say(5, 30, std::string(20, '#'));
  routines.call(ctx, "POROS", {Value("ABCDEFG"), Value(5)});
  // Blanks over columns 37 to 42 first (length less one from TENGAH + 1),
  // then a step a pause, one column wider on each side about 40|41.
  const std::string base =
      rowWith(30, std::string(7, '#') + std::string(6, ' ') + std::string(7, '#'));
  auto at = [&](int col, const std::string& t) {
    std::string r = base;
    r.replace(size_t(col), t.size(), t);
    return r;
  };
  const std::vector<std::pair<int64_t, std::string>> want = {
      {0, at(40, "CD")},
      {kPorosPauseUs, at(39, "BCDE")},
      {2 * kPorosPauseUs, at(38, "ABCDEF")},
  };
  EXPECT_EQ(timed.shown, want);
  EXPECT_EQ(clock.nowUs(), 3 * kPorosPauseUs);
  EXPECT_EQ(screen.color(), "gr+/n");
  EXPECT_EQ(ctx.vars.get("TENGAH"), Value(36));
  EXPECT_EQ(ctx.vars.get("Y"), Value(37));
}

TEST_F(Reveal, Poros1KeepsTheRowAndTheColourAndPausesAbout27TimesLonger) {
  screen.setColor("w/b");
  screen.say(5, 0, std::string(80, '.'));
  routines.call(ctx, "POROS1", {Value("WXYZ"), Value(5)});
  std::string last(80, '.');
  last.replace(39, 4, "WXYZ");
  ASSERT_EQ(timed.shown.size(), 2u);  // two steps, each shown when it is drawn
  std::string first(80, '.');
  first.replace(40, 2, "XY");
  EXPECT_EQ(timed.shown.front(), std::make_pair(int64_t(0), first));
  EXPECT_EQ(timed.shown.back().second, last);
  EXPECT_EQ(timed.shown.back().first, kPoros1PauseUs);
  EXPECT_EQ(clock.nowUs(), 2 * kPoros1PauseUs);
  EXPECT_EQ(screen.color(), "w/b");
  EXPECT_NEAR(double(kPoros1PauseUs) / double(kPorosPauseUs), 4000.0 / 150, 0.1);
  EXPECT_GE(kPoros1PauseUs * 40, 1'000'000) << "a long text takes long enough to be seen";
}

TEST_F(Reveal, EmptyTextShowsNothingButPorosStillSetsItsColour) {
  screen.setColor("w/b");
  routines.call(ctx, "POROS1", {Value(""), Value(5)});
  routines.call(ctx, "POROS", {Value(""), Value(5)});
  EXPECT_TRUE(timed.shown.empty());
  EXPECT_EQ(screen.rowText(5), std::string(80, ' '));
  EXPECT_EQ(clock.nowUs(), 0);
  EXPECT_EQ(screen.color(), "gr+/n");
}

TEST_F(Reveal, TextsOfTheRowsWidthOrMoreAreClippedToTheRow) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += char('A' + i % 26);
  routines.call(ctx, "POROS", {Value(text), Value(5)});
  EXPECT_EQ(screen.rowText(5), text.substr(9, 80));  // columns -9 .. 90, cut at both edges
  EXPECT_EQ(screen.rowText(6), std::string(80, ' '));
  // 80 characters stand at columns 1 to 80: the last one falls off the row.
  screen.clear();
  routines.call(ctx, "POROS1", {Value(text.substr(0, 80)), Value(5)});
  EXPECT_EQ(screen.rowText(5), " " + text.substr(0, 79));
}

}  // namespace
}  // namespace pos::testing
