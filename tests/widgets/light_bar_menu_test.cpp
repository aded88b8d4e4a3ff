// The light-bar menu: where the bar starts, how keys move it, what is chosen.
#include "platform/widgets/light_bar_menu.h"

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// Each case builds a fresh menu, so `spied` and the screen are reset per case, while the F9
// binding made once in the test stays in force throughout.
class LightBarMenuTest : public ToolkitFixture {
 protected:
  LightBarMenuTest() {
    // The hot-key routine writes at row 0, away from every prompt row, so the attribute checks
    // after `run` are not disturbed by its output.
    routines.add("SPY", [this](Context& c, const Args&) -> Value {
      ++spied;
      c.screen->say(0, 0, "hot");
      return {};
    });
  }
  // Counts runs of the hot-key routine; only the case whose name begins "a hot key" expects
  // exactly one.
  int spied = 0;
};

TEST_F(LightBarMenuTest, KeysMoveTheBarAndChoose) {
  struct Prompt {
    int row, col;
    const char* text;
  };
  // The leading and trailing blanks check that a letter is matched against the first non-blank
  // character, as "  maybe" is chosen by 'm'.
  const std::vector<Prompt> column = {{5, 10, " No   "}, {6, 10, " Yes  "}, {7, 10, "  maybe"}};
  const std::vector<Prompt> row = {{3, 2, "Left"}, {3, 12, "Right"}};
  struct Case {
    const char* what;
    std::vector<Prompt> prompts;
    int start;
    std::vector<int> typed;
    // `lastKey` is whatever the key reader reports after `run`, so a letter that chooses a prompt
    // is itself the last key rather than Enter.
    int choice, lastKey;
    int barAt;  // prompt under the bar at the end, from 1
  } cases[] = {
      {"Enter at once takes the start", column, 2, {13}, 2, 13, 2},
      {"start 0 means the first", column, 0, {13}, 1, 13, 1},
      {"start out of range means the first", column, 9, {13}, 1, 13, 1},
      {"negative start means the first", column, -1, {13}, 1, 13, 1},
      {"Down moves", column, 1, {key::Down, 13}, 2, 13, 2},
      {"Down stops at the last prompt", column, 2, {key::Down, key::Down, key::Down, 13}, 3, 13, 3},
      {"Up stops at the first prompt", column, 2, {key::Up, key::Up, 13}, 1, 13, 1},
      {"Right and Left move too",
       row,
       1,
       {key::Right, key::Right, key::Left, key::Right, 13},
       2,
       13,
       2},
      {"Home and End", column, 2, {key::End, key::Home, 13}, 1, 13, 1},
      {"a letter takes its prompt at once", column, 1, {'y'}, 2, 'y', 2},
      {"the capital too", column, 1, {'Y'}, 2, 'Y', 2},
      {"the first non-blank character counts", column, 1, {'m'}, 3, 'm', 3},
      {"a letter no prompt begins with is ignored", column, 1, {'q', key::F10, 13}, 1, 13, 1},
      {"Esc gives 0", column, 2, {key::Down, 27}, 0, 27, 3},
      {"a hot key runs and the wait goes on", column, 1, {key::F9, key::Down, 13}, 2, 13, 2},
  };
  keys.bind(key::F9, "SPY");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen.clear();
    // In this colour string the standard pair w/b makes 0x17 and the enhanced pair gr+/r makes
    // 0x4E, the two attributes checked below.
    screen.setColor("w/b,gr+/r");
    spied = 0;
    LightBarMenu menu(ctx);
    for (const auto& p : c.prompts) menu.prompt(p.row, p.col, p.text);
    // Prompts are drawn when placed, in the standard colour.
    for (const auto& p : c.prompts) {
      EXPECT_EQ(screen.rowText(p.row).substr(size_t(p.col), std::string(p.text).size()), p.text);
      EXPECT_EQ(screen.at(p.row, p.col).attr, 0x17);
    }
    // All keys are queued before `run`, and the pending count of zero proves that ignored keys
    // such as 'q' and F10 were consumed, not left behind.
    for (int k : c.typed) script.type(k);
    EXPECT_EQ(menu.run(c.start), c.choice);
    EXPECT_EQ(keys.lastKey(), c.lastKey);
    EXPECT_EQ(script.pending(), 0u);
    for (size_t i = 0; i < c.prompts.size(); ++i) {
      const auto& p = c.prompts[i];
      // The bar stays where it last stood, even on Esc: Down from prompt 2 leaves it on prompt 3
      // although `run` returns 0.
      const uint8_t want = int(i) + 1 == c.barAt ? 0x4E : 0x17;
      for (size_t j = 0; j < std::string(p.text).size(); ++j)
        EXPECT_EQ(screen.at(p.row, p.col + int(j)).attr, want)
            << "prompt " << i + 1 << " cell " << j;
    }
    EXPECT_EQ(spied, std::string(c.what).starts_with("a hot key") ? 1 : 0);
    // A finished `run` leaves the menu with no prompts.
    EXPECT_EQ(menu.size(), 0u);  // the next menu starts empty
  }
}

// Each case gives the standard attribute for an unselected prompt and the attribute the bar must
// show, even when the enhanced pair is missing or equals the standard one.
TEST_F(LightBarMenuTest, TheBarIsVisibleWithoutAnEnhancedColour) {
  struct Case {
    const char* color;
    uint8_t prompt, bar;
  } cases[] = {
      {"w/b,n/w", 0x17, 0x70},
      {"gr+/n", 0x0E, 0x70},  // no enhanced pair: the screen's default enhanced colour
      {"n/w", 0x70, 0x07},    // the same as the standard one: exchanged
      {"w/n,w/n", 0x07, 0x70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color);
    screen.setColor(c.color);
    LightBarMenu menu(ctx);
    menu.prompt(1, 1, "A");
    menu.prompt(2, 1, "B");
    uint8_t atWait = 0;
    // The hook samples prompt 1 while `run` waits for a key, which is the only moment the bar is
    // certain to be drawn on it.
    keys.setBeforeWait([&] { atWait = screen.at(1, 1).attr; });
    script.type(13);
    EXPECT_EQ(menu.run(1), 1);
    EXPECT_EQ(atWait, c.bar);
    EXPECT_EQ(screen.at(2, 1).attr, c.prompt);
  }
}

// No key is scripted, so a result of 0 with no hang shows that `run` returns without waiting when
// no prompt was placed.
TEST_F(LightBarMenuTest, NoPromptsNoWait) {
  LightBarMenu menu(ctx);
  EXPECT_EQ(menu.run(1), 0);
}

}  // namespace
}  // namespace pos::testing
