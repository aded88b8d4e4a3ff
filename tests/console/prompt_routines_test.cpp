// OK, ACCEPTAT, RKEY, LKEY and TURUN.
#include "console/prompt_routines.h"

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

class PromptRoutinesTest : public ToolkitFixture {
 protected:
  PromptRoutinesTest() {
    // SPY counts its runs and writes over row 0. This checks that waits dispatch bound keys, and
    // that the window's restore also undoes this write.
    routines.add("SPY", [this](Context& c, const Args&) -> Value {
      ++spied;
      c.screen->say(0, 0, "hot key ran");
      return {};
    });
  }
  int depth() { return int(ctx.vars.get("NO_LYR").num()); }
  // Row r is filled with 'a' + r % 26, so each row, and the cells around a window, can be told
  // apart.
  void paint() {
    for (int r = 0; r < Screen::kRows; ++r) screen.say(r, 0, std::string(80, char('a' + r % 26)));
  }
  // OK plays this after the window is gone: once for Yes and twice for No.
  const Tone kBeep{5000, 54};
  int spied = 0;
};

// With no arguments the box sits at row 16, column 51 and reads "Correct?". A text alone or a text
// with a row keeps column 51. The text is cut or padded to 8 characters.
TEST_F(PromptRoutinesTest, OkAnswersAndLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    std::vector<Value> args;
    std::vector<int> typed;
    bool answer;
    int top, left;
    std::string shownText;  // the 8 characters after the left edge on the text row
  } cases[] = {
      {"no argument, Enter: Yes", {}, {13}, true, 16, 51, "Correct?"},
      {"text alone", {Value(" Delete")}, {'n'}, false, 16, 51, " Delete "},
      {"three arguments, Y",
       {Value(" Valid?"), Value(14), Value(36)},
       {'Y'},
       true,
       14,
       36,
       " Valid? "},
      {"first 8 characters only",
       {Value("Benar? itu"), Value(3), Value(5)},
       {'y'},
       true,
       3,
       5,
       "Benar? i"},
      {"Esc then Enter: No", {Value("Benar?")}, {27, 13}, false, 16, 51, "Benar?  "},
      {"Esc, Down, Enter: Yes", {Value("Benar?")}, {27, key::Down, 13}, true, 16, 51, "Benar?  "},
      {"Up then Enter: No", {}, {key::Up, 13}, false, 16, 51, "Correct?"},
      {"a text and a row keep column 51", {Value("Two"), Value(2)}, {13}, true, 2, 51, "Two     "},
      {"a hot key inside", {}, {key::F9, 'N'}, false, 16, 51, "Correct?"},
      {"other keys ignored", {}, {'x', key::F1, 13}, true, 16, 51, "Correct?"},
  };
  keys.bind(key::F9, "SPY");
  // Every case runs once on a colour display and once on a monochrome one, with the caller's
  // colour "w/b,gr+/r".
  for (bool colour : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (colour ? " (colour)" : " (monochrome)"));
      ctx.settings.colorDisplay = colour;
      paint();
      screen.setColor("w/b,gr+/r");
      screen.setCursor(3, 4);
      const std::string before = screen.saveAll();
      tone.played.clear();
      display.frames.clear();
      atWaits.clear();
      spied = 0;
      std::vector<std::vector<uint8_t>> attrs;  // text, frame, separator, No, Yes at each wait
      keys.setBeforeWait([&] {
        atWaits.push_back(screenText());
        attrs.push_back({screen.at(c.top + 1, c.left + 1).attr, screen.at(c.top, c.left).attr,
                         screen.at(c.top + 2, c.left).attr, screen.at(c.top + 3, c.left + 2).attr,
                         screen.at(c.top + 4, c.left + 2).attr});
      });
      for (int k : c.typed) script.type(k);
      EXPECT_EQ(routines.call(ctx, "OK", c.args), Value(c.answer));
      // Zero pending keys shows every scripted key was consumed, including the ignored ones and
      // the Esc before the second menu.
      EXPECT_EQ(script.pending(), 0u);

      // The window at the first wait.
      ASSERT_FALSE(atWaits.empty());
      const std::string& shown = atWaits[0];
      const size_t L = size_t(c.left);
      // The box is 10 columns by 6 rows: a frame, a text row, a separator, a No row, a Yes row and
      // a bottom row.
      EXPECT_EQ(row(shown, c.top).substr(L, 10), "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8");
      EXPECT_EQ(row(shown, c.top + 1).substr(L, 10), "\xB3" + c.shownText + "\xB3");
      EXPECT_EQ(row(shown, c.top + 2).substr(L, 10), "\xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5");
      EXPECT_EQ(row(shown, c.top + 3).substr(L, 10), "\xB3  No    \xB3");
      EXPECT_EQ(row(shown, c.top + 4).substr(L, 10), "\xB3  Yes   \xB3");
      EXPECT_EQ(row(shown, c.top + 5).substr(L, 10), "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBE");
      // Only the window changed: the cells around it are the caller's.
      EXPECT_EQ(row(shown, c.top).substr(0, L), std::string(L, char('a' + c.top % 26)));
      // The row under the box should already match the final, restored screen. Past row 24 the
      // check uses row 0 instead.
      EXPECT_EQ(row(shown, c.top + 6 > 24 ? 0 : c.top + 6),
                screen.rowText(c.top + 6 > 24 ? 0 : c.top + 6));
      // Colours: fixed ones on a colour display, the caller's otherwise;
      // prompts in the caller's standard colour, the bar (on Yes) in its enhanced one.
      const std::vector<uint8_t> want = colour ? std::vector<uint8_t>{0x0B, 0x0E, 0x0E, 0x17, 0x4E}
                                               : std::vector<uint8_t>{0x17, 0x17, 0x17, 0x17, 0x4E};
      EXPECT_EQ(attrs[0], want);

      // Afterwards: screen, layers, colour as before; tones after the window went.
      EXPECT_EQ(screen.saveAll(), before);
      EXPECT_EQ(screen.color(), "w/b,gr+/r");
      EXPECT_EQ(depth(), 0);
      EXPECT_EQ(tone.played, std::vector<Tone>(c.answer ? 1 : 2, kBeep));
      ASSERT_FALSE(display.frames.empty());
      // The last presented frame is the caller's own rows. The restore was presented too, and
      // SPY's row-0 text is gone.
      for (int r = 0; r < Screen::kRows; ++r)
        EXPECT_EQ(display.frames.back().rows[size_t(r)], std::string(80, char('a' + r % 26))) << r;
      EXPECT_FALSE(ctx.vars.exists("AA"));
      EXPECT_EQ(spied, std::string(c.what).starts_with("a hot key") ? 1 : 0);
    }
  }
}

TEST_F(PromptRoutinesTest, OkAfterEscStartsOnNo) {
  std::vector<uint8_t> yesAttr;
  // Yes sits 4 rows down and 2 columns in from the default corner (16,51). With "w/n,n/w", 0x70
  // marks the bar and 0x07 marks a plain row.
  keys.setBeforeWait([&] { yesAttr.push_back(screen.at(20, 53).attr); });
  screen.setColor("w/n,n/w");
  script.type(27);
  script.type(13);
  EXPECT_FALSE(OK(ctx));
  ASSERT_EQ(yesAttr.size(), 2u);
  EXPECT_EQ(yesAttr[0], 0x70);  // first menu: bar on Yes
  EXPECT_EQ(yesAttr[1], 0x07);  // after Esc: Yes not under the bar
}

// ACCEPTAT echoes '*' for each of up to 10 printable keys. Backspace, 0x7F and Left each remove
// the last one. Enter or Esc returns the text either way.
TEST_F(PromptRoutinesTest, AcceptatMasksWhatIsTyped) {
  struct Case {
    const char* what;
    std::vector<int> typed;
    std::string result;
    int lastKey;
  } cases[] = {
      {"letters then Enter", {'a', 'b', 'c', 13}, "abc", 13},
      {"Esc keeps what was typed", {'s', 'e', 'c', 27}, "sec", 27},
      {"11 printable keys give the first 10",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'X', 13},
       "1234567890",
       13},
      {"Backspace on nothing does nothing", {8, 'q', 13}, "q", 13},
      {"Backspace as 0x7F", {'a', 'b', 127, 13}, "a", 13},
      {"Left deletes like Backspace", {'a', 'b', key::Left, 'c', 13}, "ac", 13},
      {"other keys ignored",
       {key::F1, key::Right, key::Up, 200, 127, 255, 'z', key::AltF1, 13},
       "z",
       13},
      {"blank and tilde are typed", {' ', '~', 13}, " ~", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen.clear();
    screen.setColor("w/b");
    for (int k : c.typed) script.type(k);
    // The caller's public STRING must survive, because ACCEPTAT's own STRING is private.
    ctx.vars.declarePublic("STRING", Value("caller's"));
    EXPECT_EQ(routines.call(ctx, "ACCEPTAT", {Value(7), Value(10), Value("Sandi : ")}),
              Value(c.result));
    EXPECT_EQ(keys.lastKey(), c.lastKey);
    EXPECT_EQ(ctx.vars.get("STRING"), Value("caller's"));  // its own STRING was private
    EXPECT_FALSE(ctx.vars.exists("CHAR"));
    const std::string r7 = screen.rowText(7);
    EXPECT_EQ(r7.substr(10, 8), "Sandi : ");
    EXPECT_EQ(r7.substr(18, c.result.size()), std::string(c.result.size(), '*'));
    // The rest of row 7 up to column 79 is blank: 80 − 18 − size, so for "abc" that is 59 cells.
    EXPECT_EQ(r7.substr(18 + c.result.size()), std::string(62 - c.result.size(), ' '));
    EXPECT_EQ(screen.row(), 7);
    EXPECT_EQ(screen.col(), 18 + int(c.result.size()));
    // With nothing typed, the cell keeps the cleared screen's attribute. A drawn star takes the
    // w/b colour.
    EXPECT_EQ(screen.at(7, 18).attr, c.result.empty() ? 0x07 : 0x17);
    EXPECT_EQ(screen.color(), "w/b");
    // What was typed is nowhere on the screen.
    for (int r = 0; r < Screen::kRows; ++r) {
      if (r == 7) continue;
      EXPECT_EQ(screen.rowText(r), std::string(80, ' ')) << r;
    }
  }
}

// "Pin: " ends at column 76, so only three stars fit in columns 77 to 79 for the seven characters
// kept. Nothing wraps onto row 4, and the cursor stops at 79.
TEST_F(PromptRoutinesTest, AcceptatClipsAtTheRightEdge) {
  for (char k : std::string("abcdefgh")) script.type(k);
  script.type(key::Backspace);
  script.type(13);
  EXPECT_EQ(ACCEPTAT(ctx, 3, 72, "Pin: "), "abcdefg");
  EXPECT_EQ(screen.rowText(3).substr(72), "Pin: ***");
  EXPECT_EQ(screen.rowText(4), std::string(80, ' '));  // nothing wrapped
  EXPECT_EQ(screen.col(), 79);
}

TEST_F(PromptRoutinesTest, AcceptatRunsHotKeysInItsWait) {
  keys.bind(key::F9, "SPY");
  for (int k : {int('a'), key::F9, int('b'), 13}) script.type(k);
  // SPY writes on row 0, so row 5 shows only the two stars. F9 neither adds to nor ends the text.
  EXPECT_EQ(ACCEPTAT(ctx, 5, 0, ""), "ab");
  EXPECT_EQ(spied, 1);
  EXPECT_EQ(screen.rowText(5).substr(0, 3), "** ");
}

TEST_F(PromptRoutinesTest, RkeyAndLkeyReplaceThePendingKeys) {
  struct Case {
    const char* name;
    int arrow;
  } cases[] = {{"RKEY", key::Right}, {"LKEY", key::Left}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffered "xy" and the already-typed 't' are dropped and replaced by Esc, the arrow and
    // Enter. 'u' is scripted 5 seconds later, so it is not yet readable and stays queued after
    // them.
    keys.put("xy");                               // in the buffer
    script.type('t');                             // typed, not yet read from the terminal
    script.type('u', clock.nowUs() + 5'000'000);  // typed later: stays
    routines.call(ctx, c.name, {});
    EXPECT_EQ(keys.wait(), key::Esc);
    EXPECT_EQ(keys.wait(), c.arrow);
    EXPECT_EQ(keys.wait(), key::Enter);
    EXPECT_EQ(keys.wait(), 'u');
  }
}

TEST_F(PromptRoutinesTest, RkeyAnswersOkWithYesAndLkeyWithNo) {
  // The queued Esc, arrow and Enter answer the next OK: Right leads to Yes and Left leads to No.
  RKEY(ctx);
  EXPECT_TRUE(OK(ctx));
  LKEY(ctx);
  EXPECT_FALSE(OK(ctx));
}

TEST_F(PromptRoutinesTest, TurunShowsTheHiddenCursorThenABlock) {
  screen.setCursorShape(1);
  // TURUN presents the screen with the cursor hidden, advances the clock by exactly kTurunPauseUs,
  // and then leaves a block cursor.
  const int64_t t0 = clock.nowUs();
  routines.call(ctx, "TURUN", {});
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(clock.nowUs() - t0, kTurunPauseUs);
  ASSERT_FALSE(display.frames.empty());
  EXPECT_EQ(display.frames.back().cursorShape, 0);  // presented before the pause
}

}  // namespace
}  // namespace pos::testing
