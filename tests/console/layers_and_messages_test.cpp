/*
 * Tests for the layer stack (WOPEN, WCLOSE, WCLOSE1), the MESS message box, the WAITING and FINISH
 * boxes, and the sound and do-nothing routines. Each test queues keys on the fixture's script
 * before calling a routine that waits, so the wait can consume them. It then checks the screen
 * captured at that wait (atWaits) and the state afterwards: cells, colour, cursor shape and the
 * NO_LYR depth that WOPEN and WCLOSE move up and down.
 */
#include "console/layers.h"
#include "console/message_box.h"
#include "console/wait_box.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

class ConsoleRoutinesTest : public ToolkitFixture {
 protected:
  // Reads NO_LYR, the public layer counter. It can go to -1, because WCLOSE at depth 0 does not
  // clamp it.
  int depth() { return int(ctx.vars.get("NO_LYR").num()); }
  // Fills the screen with a recognisable pattern.
  void paint(char c) {
    // Every cell holds c, so any cell a routine cleared or drew stands out, and a restore can be
    // checked cell for cell.
    for (int r = 0; r < Screen::kRows; ++r) screen.say(r, 0, std::string(80, c));
  }
  // The tone that MESS, SOUND and BELL are each expected to play once per call.
  const Tone kTone{261, 439};
};

// Each text is centred on the same point of row 22. With twenty A's starting 27 columns in, "bbbb"
// lands 8 further at 35. Four texts show nothing at all.
TEST_F(ConsoleRoutinesTest, MessPlacesOneToThreeTextsOnRow22) {
  struct Case {
    std::vector<std::string> texts;
    std::string row22;  // columns 1..77 inside the frame
  } cases[] = {
      {{}, std::string(22, ' ') + "Press any key to continue ..." + std::string(26, ' ')},
      {{"Master barang in used, please retry later..."},
       std::string(15, ' ') + "Master barang in used, please retry later..." + std::string(18, ' ')},
      // The later, shorter text covers the middle of the longer one.
      {{"AAAAAAAAAAAAAAAAAAAA", "bbbb"},
       std::string(27, ' ') + "AAAAAAAA" + "bbbb" + "AAAAAAAA" + std::string(30, ' ')},
      {{"1111111111", "22222222", "333"},
       std::string(32, ' ') + "1" + "22" + "333" + "222" + "1" + std::string(35, ' ')},
      {{"a", "b", "c", "d"}, std::string(77, ' ')},
  };
  for (const auto& c : cases) {
    // Cleared so that atWaits[0] is this case's single wait, which the scripted Enter ends.
    atWaits.clear();
    tone.played.clear();
    script.type(key::Enter);
    EXPECT_EQ(MESS(ctx, c.texts), "");
    ASSERT_EQ(atWaits.size(), 1u);
    const std::string& shown = atWaits[0];
    // Rows 21 and 23 frame the message across columns 0 to 78.
    EXPECT_EQ(row(shown, 21).substr(0, 79), "\xD5" + std::string(77, '\xCD') + "\xB8");
    EXPECT_EQ(row(shown, 22).substr(1, 77), c.row22) << c.texts.size() << " texts";
    EXPECT_EQ(row(shown, 23).substr(0, 79), "\xD4" + std::string(77, '\xCD') + "\xBE");
    EXPECT_EQ(tone.played, std::vector<Tone>{kTone});
  }
}

// The starting cursor shape is 1, but it is not restored: MESS always leaves shape 3.
TEST_F(ConsoleRoutinesTest, MessRestoresScreenColourAndLayersAndLeavesABlockCursor) {
  paint('.');
  screen.setColor("gr+/b");
  screen.setCursorShape(1);
  const std::string before = screen.saveAll();
  script.type('x');
  MESS(ctx, {"Data sudah di backup.!"});
  EXPECT_EQ(screen.saveAll(), before);
  EXPECT_EQ(screen.color(), "gr+/b");
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(depth(), 0);
  EXPECT_FALSE(keys.poll());  // the key was consumed
}

TEST_F(ConsoleRoutinesTest, MessDrawsBlackOnWhiteFrameAndBlinkingRedTextOnAColourDisplay) {
  for (bool colour : {true, false}) {
    ctx.settings.colorDisplay = colour;
    // (21,0) is the frame corner and (22,23) is the 'P' of the default "Press any key" text.
    Cell frame{}, text{};
    keys.setBeforeWait([&] {
      frame = screen.at(21, 0);
      text = screen.at(22, 23);
    });
    script.type(key::Enter);
    MESS(ctx, {});
    uint8_t std = 0, enh = 0;
    // parseColor puts the standard attribute in std. On a monochrome display the text uses the
    // plain frame colour and does not blink.
    ASSERT_TRUE(parseColor("/w", std, enh));
    EXPECT_EQ(frame.attr, std);
    ASSERT_TRUE(parseColor(colour ? "R*/w" : "/w", std, enh));
    EXPECT_EQ(text.attr, std) << colour;
    EXPECT_EQ(text.blink, colour ? 1 : 0);
    EXPECT_EQ(frame.blink, 0);
    EXPECT_EQ(text.ch, 'P');
  }
}

// Each WOPEN is made over a screen painted with d % 10. Only nine depths have a save slot, so the
// tenth layer can be opened but can never be restored.
TEST_F(ConsoleRoutinesTest, LayerStackSavesNineDepthsOnly) {
  for (int d = 1; d <= 10; ++d) {
    paint(char('0' + d % 10));
    WOPEN(ctx, d, d, d, d + 1);
  }
  EXPECT_EQ(depth(), 10);
  EXPECT_EQ(screen.rowText(10).substr(10, 2), "  ");  // the tenth region was cleared
  WCLOSE(ctx);  // depth 10 has no slot: nothing restored
  EXPECT_EQ(depth(), 9);
  EXPECT_EQ(screen.rowText(10).substr(10, 2), "  ");
  // Row 9 shows "99" where layer 9 cleared its region. This shows the save is taken before the
  // clearing.
  WCLOSE(ctx);  // back to the screen as it was when layer 9 was pushed
  EXPECT_EQ(screen.rowText(0), std::string(80, '9'));
  EXPECT_EQ(screen.rowText(9).substr(9, 2), "99");
  for (int d = 8; d >= 1; --d) WCLOSE(ctx);
  EXPECT_EQ(screen.rowText(0), std::string(80, '1'));
  EXPECT_EQ(depth(), 0);
}

TEST_F(ConsoleRoutinesTest, BelowDepthOneNothingIsSavedOrRestored) {
  paint('a');
  WCLOSE(ctx);
  EXPECT_EQ(depth(), -1);
  // Going from -1 back to 0 clears columns 0 to 9 of row 0 but saves nothing. The following WCLOSE
  // therefore leaves the blanks in place.
  WOPEN(ctx, 0, 0, 0, 9);  // works at depth 0, saves nothing
  EXPECT_EQ(depth(), 0);
  EXPECT_EQ(screen.rowText(0).substr(0, 12), std::string(10, ' ') + "aa");
  WCLOSE(ctx);
  EXPECT_EQ(screen.rowText(0).substr(0, 12), std::string(10, ' ') + "aa");
  EXPECT_EQ(depth(), -1);
}

// With nine layers open, MESS opens at depth 10, which has no slot. Its box therefore stays drawn,
// and the depth still returns to 9.
TEST_F(ConsoleRoutinesTest, MessAtDepthTenStaysOnTheScreen) {
  for (int d = 1; d <= 9; ++d) WOPEN(ctx, 0, 0, 0, 0);
  script.type(key::Enter);
  MESS(ctx, {"X"});
  EXPECT_EQ(depth(), 9);
  EXPECT_EQ(screen.at(22, 37).ch, 'X');
  EXPECT_EQ(screen.at(21, 0).ch, 0xD5);
}

TEST_F(ConsoleRoutinesTest, WopenClearsTheRegionAndPutsTheCursorAtItsCorner) {
  paint('#');
  // The region is inclusive, rows 13 to 15 and columns 6 to 75, giving 70 blank columns. Row 12 is
  // untouched.
  WOPEN(ctx, 13, 6, 15, 75);
  EXPECT_EQ(screen.rowText(12), std::string(80, '#'));
  EXPECT_EQ(screen.rowText(14), std::string(6, '#') + std::string(70, ' ') + "####");
  EXPECT_EQ(screen.row(), 13);
  EXPECT_EQ(screen.col(), 6);
}

TEST_F(ConsoleRoutinesTest, Wclose1RestoresLyr1AndLeavesTheStack) {
  paint('s');
  // WCLOSE1 restores from the LYR1 variable rather than from the stack, so NO_LYR stays 0.
  ctx.vars.declarePublic("LYR1", screen.saveAll());
  paint('t');
  WCLOSE1(ctx);
  EXPECT_EQ(screen.rowText(5), std::string(80, 's'));
  EXPECT_EQ(depth(), 0);
}

TEST_F(ConsoleRoutinesTest, WaitingAndFinishPlaceTheirTextsInTheirOwnBoxes) {
  struct Case {
    std::optional<std::string> text;
    int waitCol, finishCol;
    std::string waitShown, finishShown;
  } cases[] = {
      {std::nullopt, 54, 54, "Please Wait", "End of Process"},
      {std::string("     "), 54, 54, "Please Wait", "End of Process"},
      {std::string("Backup"), 60, 58, "Backup", "Backup"},
  };
  for (const auto& c : cases) {
    paint('.');
    const std::string before = screen.saveAll();
    // A missing or all-blank text falls back to "Please Wait" and "End of Process". WAITING keeps
    // its box as one layer and records it in WINWAIT.
    WAITING(ctx, c.text);
    EXPECT_TRUE(ctx.vars.exists("WINWAIT"));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(screen.at(6, 52).ch, 0xD5);
    EXPECT_EQ(screen.rowText(7).substr(size_t(c.waitCol), c.waitShown.size()), c.waitShown);
    EXPECT_EQ(screen.cursorShape(), 0);
    atWaits.clear();
    script.type(key::Enter);
    // FINISH removes the wait box, shows its own box from column 50, waits for the scripted Enter,
    // then restores the screen and drops WINWAIT.
    FINISH(ctx, c.text);
    ASSERT_EQ(atWaits.size(), 1u);
    EXPECT_EQ(row(atWaits[0], 6)[50], '\xD5');
    EXPECT_EQ(row(atWaits[0], 6)[72], '.');  // the wait box is gone
    EXPECT_EQ(row(atWaits[0], 7).substr(size_t(c.finishCol), c.finishShown.size()),
              c.finishShown);
    EXPECT_EQ(screen.saveAll(), before);
    EXPECT_EQ(depth(), 0);
    EXPECT_FALSE(ctx.vars.exists("WINWAIT"));
    EXPECT_EQ(screen.cursorShape(), 3);
  }
}

TEST_F(ConsoleRoutinesTest, SoundBellAndMessPlayTheSameTone) {
  // SOUND's arguments do not change the tone. BELL returns an empty string.
  routines.call(ctx, "SOUND", {Value("anything"), Value(3)});
  EXPECT_EQ(routines.call(ctx, "BELL", {}).str(), "");
  EXPECT_EQ(tone.played, (std::vector<Tone>{kTone, kTone}));
}

TEST_F(ConsoleRoutinesTest, StandInRoutinesAcceptAnythingAndDoNothing) {
  const std::string before = screen.saveAll();
  for (const char* n : {"CLEARSLOW", "WSELECT", "SETKXLAT", "CSETREF", "SHOWTIME", "WMODE",
                        "WBOARD", "WSETSHADOW", "WBOX"}) {
    // Each of these returns nil and leaves the screen unchanged.
    EXPECT_TRUE(routines.call(ctx, n, {Value("w"), Value(1)}).isNil()) << n;
  }
  EXPECT_EQ(screen.saveAll(), before);
}

}  // namespace
}  // namespace pos::testing
