/*
 * Puts AlertErrorHandler over a real Screen and a Keyboard fed by ScriptedKeys, and captures every
 * presented frame as text rows plus the saved screen image. decide() draws a centred box with the
 * description, the operation and file, and only the choices the error offers. It then reads keys:
 * arrows move the highlight with wraparound, Enter takes it, and first letters pick an offered
 * choice. Afterwards the screen, colour, cursor place and shape are restored and presented once
 * more. Quit prints the error and the call chain from the supplied function, and exits with status
 * 1.
 */
#include "platform/screen/alert_error_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos {
namespace {

class AlertTest : public ::testing::Test {
 protected:
  // A non-default colour, cursor place and shape are set up front, so the restore checks can tell
  // restored values from defaults.
  AlertTest() {
    screen.say(0, 0, "under the box");
    screen.setColor("gr+/b");
    screen.setCursor(7, 9);
    screen.setCursorShape(3);
  }

  struct Frame {
    std::vector<std::string> text;
    std::string image;
  };
  Settings settings;
  Screen screen{settings};
  VirtualClock clock;
  ScriptedKeys script{clock};
  Keyboard keys{script, clock};
  std::vector<Frame> frames;
  // The first function supplies the call chain printed on Quit; the second runs each time the
  // handler presents and snapshots the screen.
  AlertErrorHandler handler{screen, keys,
                            [] {
                              return std::vector<std::string>{"NET_USE", "MAIN"};
                            },
                            [this] {
                              Frame f;
                              for (int r = 0; r < Screen::kRows; ++r)
                                f.text.push_back(screen.rowText(r));
                              f.image = screen.saveAll();
                              frames.push_back(f);
                            }};
};

TEST_F(AlertTest, ShowsTheErrorAndOnlyTheChoicesThatApply) {
  const std::string before = screen.saveAll();
  script.type(key::Right);
  script.type(key::Enter);
  RtError e("Table is damaged", "open", "MASTPOS.dbf", /*retry=*/true, /*dflt=*/false);
  // From Quit, highlighted first, Right moves to Retry and Enter takes it.
  EXPECT_EQ(handler.decide(e), ErrorChoice::Retry);
  ASSERT_GE(frames.size(), 2u);
  const Frame& shown = frames.front();
  const int row = [&] {
    for (int r = 0; r < Screen::kRows; ++r)
      if (shown.text[r].find("Table is damaged") != std::string::npos) return r;
    return -1;
  }();
  // The frame needs rows above the description, so the description can't be on row 0.
  ASSERT_GT(row, 0);
  EXPECT_NE(shown.text[row + 1].find("open: MASTPOS.dbf"), std::string::npos);
  // The choices are read from three rows under the description, two below the operation and file
  // line.
  const std::string& choices = shown.text[row + 3];
  EXPECT_NE(choices.find(" Quit    Retry "), std::string::npos) << choices;
  // Default is left out because this error does not offer it.
  EXPECT_EQ(choices.find("Default"), std::string::npos);
  EXPECT_NE(shown.text[row - 2].find("\xC9\xCD"), std::string::npos);
  // centred: as many columns left of the frame as right of it
  const std::string& top = shown.text[row - 2];
  // The left margin is the column of the first corner byte and the right margin is 79 minus the
  // column of the last; a difference of one allows for an odd width.
  EXPECT_LE(std::abs(int(top.find('\xC9')) - int(79 - top.rfind('\xBB'))), 1) << top;

  EXPECT_EQ(screen.saveAll(), before) << "the screen is restored";
  EXPECT_EQ(screen.color(), "gr+/b");
  EXPECT_EQ(screen.row(), 7);
  EXPECT_EQ(screen.col(), 9);
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(frames.back().image, before) << "the restored screen is presented";
}

TEST_F(AlertTest, ArrowsMoveTheHighlightAndEnterTakesIt) {
  RtError e("Lock failed", "write field", "", true, true);
  script.type(key::Right);
  script.type(key::Right);
  script.type(key::Enter);
  EXPECT_EQ(handler.decide(e), ErrorChoice::Default);
  ASSERT_EQ(frames.size(), 4u);  // three key waits and the restored screen
  const Frame& third = frames[2];
  const int row = [&] {
    for (int r = 0; r < Screen::kRows; ++r)
      if (third.text[r].find("Default") != std::string::npos) return r;
    return -1;
  }();
  ASSERT_GE(row, 0);
  auto attrAt = [&](const Frame& f, const std::string& label) {
    const size_t col = f.text[row].find(label);
    // saveAll holds two bytes per cell, 80 cells to a row, with the attribute second: row 10,
    // column 5 reads offset (10*80+5)*2+1 = 1611.
    return static_cast<uint8_t>(f.image[(row * 80 + col) * 2 + 1]);
  };
  EXPECT_EQ(attrAt(third, "Default"), 0x70);  // the enhanced colour marks the choice
  EXPECT_EQ(attrAt(third, "Quit"), 0x4F);
  // In the first frame, before any arrow key, Quit carries the highlight.
  EXPECT_EQ(attrAt(frames[0], "Quit"), 0x70);

  script.type(key::Left);  // from Quit, Left wraps round to the last choice
  script.type(key::Enter);
  EXPECT_EQ(handler.decide(e), ErrorChoice::Default);
}

TEST_F(AlertTest, FirstLettersChooseOnlyOfferedChoices) {
  const struct {
    bool retry, dflt;
    std::vector<int> keys;
    ErrorChoice expected;
  } cases[] = {
      {true, true, {'r'}, ErrorChoice::Retry},
      {true, true, {'D'}, ErrorChoice::Default},
      {false, true, {'r', 'x', key::Esc, 'd'}, ErrorChoice::Default},
      {true, false, {'D', 'R'}, ErrorChoice::Retry},
  };
  for (const auto& c : cases) {
    for (int k : c.keys) script.type(k);
    RtError e("Something failed", "", "", c.retry, c.dflt);
    EXPECT_EQ(handler.decide(e), c.expected);
    // Every scripted key is consumed: letters for choices not offered, and Esc, are read and
    // ignored until one applies.
    EXPECT_EQ(script.pending(), 0u);
  }
}

TEST_F(AlertTest, MonochromeUsesReverseVideoColours) {
  // The setting changes after the screen and handler are built, so the handler must read it when
  // it draws.
  settings.colorDisplay = false;
  script.type('r');
  RtError e("Retry me", "", "", true, false);
  handler.decide(e);
  const Frame& shown = frames.front();
  int found = 0;
  for (int r = 0; r < Screen::kRows; ++r) {
    const size_t col = shown.text[r].find("Retry me");
    if (col == std::string::npos) continue;
    ++found;
    // The description is drawn in 0x70, the attribute the colour box uses for the highlighted
    // choice.
    EXPECT_EQ(static_cast<uint8_t>(shown.image[(r * 80 + col) * 2 + 1]), 0x70);
  }
  // The text appears on exactly one row, so it is drawn once.
  EXPECT_EQ(found, 1);
}

TEST_F(AlertTest, LongDescriptionsWrapInsideTheScreen) {
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "word" + std::to_string(i) + " ";
  script.type('d');
  RtError e(longText, "", "", false, true);
  EXPECT_EQ(handler.decide(e), ErrorChoice::Default);
  std::string shown;
  // Rows are joined with a bar, so a word split across rows can't match.
  for (const std::string& row : frames.front().text) shown += row + "|";
  for (int i = 0; i < 30; ++i) {
    const std::string word = " word" + std::to_string(i) + " ";
    // The surrounding spaces make a cut word fail, and keep word1 from matching inside word10.
    EXPECT_NE(shown.find(word), std::string::npos) << word << " cut or missing";
  }
}

TEST_F(AlertTest, QuitWritesTheErrorAndTheCallChainAndExits) {
  script.type('Q');
  RtError e("Table is damaged", "open", "MASTPOS.dbf", true, true);
  // EXPECT_EXIT runs decide in a child process and matches the regex against its stderr, with
  // (.|\n)* spanning lines.
  EXPECT_EXIT(handler.decide(e), ::testing::ExitedWithCode(1),
              "Table is damaged(.|\n)*Called from NET_USE(.|\n)*Called from MAIN");
}

// A note added to an error on a line of its own stands on a line of its own,
// the line break not drawn as a character.
TEST_F(AlertTest, ALineBreakInTheTextStartsANewLine) {
  script.type('d');
  RtError e("Write error on MASTPOS.dbf\n2 items were given their new code", "write", "MASTPOS.dbf",
            false, true);
  EXPECT_EQ(handler.decide(e), ErrorChoice::Default);
  ASSERT_FALSE(frames.empty());
  const Frame& shown = frames.front();
  int first = -1;
  for (int r = 0; r < Screen::kRows; ++r)
    if (shown.text[r].find("Write error on MASTPOS.dbf") != std::string::npos) first = r;
  ASSERT_GT(first, 0);
  EXPECT_NE(shown.text[first + 1].find("2 items were given their new code"), std::string::npos)
      << shown.text[first + 1];
  const std::string& top = shown.text[first];
  // The three characters after the file name are spaces, so the line break was not drawn as a
  // glyph there.
  EXPECT_EQ(top.substr(top.find("MASTPOS.dbf") + 11, 3), "   ") << top;
}

}  // namespace
}  // namespace pos
