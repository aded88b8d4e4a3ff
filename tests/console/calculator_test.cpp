#include "console/calculator.h"

#include "console/calculator_keys.h"
#include "console/message_box.h"
#include "console_test_support.h"
#include "platform/keys/key_decoder.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

const Tone kBell = normalizeTone(261.63, 8);

// Digits stand for their notes, 'b' for the bell.
std::vector<Tone> sounds(const std::string& s) {
  std::vector<Tone> t;
  for (char c : s)
    t.push_back(c == 'b' ? kBell : normalizeTone(CalculatorKeys::digitNote(c - '0'), 1));
  return t;
}

std::string pad(const std::string& shown) { return std::string(21 - shown.size(), ' ') + shown; }

class CalculatorTest : public ToolkitFixture {
 protected:
  struct Seen {
    std::string display;  // row 1, columns 2 to 22
    int cursorRow, cursorCol, cursorShape;
  };
  // Runs F_CALC as P_CALC does over the keys, then Esc; what the display
  // showed at each key wait.
  std::vector<Seen> run(const std::string& keys, std::vector<int> extra = {}) {
    for (unsigned char c : keys) script.type(int(c));
    for (int k : extra) script.type(k);
    script.type(key::Esc);
    std::vector<Seen> seen;
    this->keys.setBeforeWait([&] {
      seen.push_back({bytesAt(screen, 1, 2, 21), screen.row(), screen.col(), screen.cursorShape()});
    });
    EXPECT_TRUE(F_CALC(ctx, 7, 45, "W+/N", "N/W", "W/N"));
    return seen;
  }
};

TEST_F(CalculatorTest, KeyScriptsShowTheirValueCursorAndSounds) {
  struct Case {
    const char* keys;
    std::string display;
    int cursorCol;
    const char* sounds;
  } cases[] = {
      // The Part's own cases
      {"12+30\r", pad("42,00"), 19, "1230"},
      {"1234567\r", pad("1.234.567,00"), 19, "1234567"},
      {"7/2\r", pad("3,50"), 22, "72"},
      {"8/2\r", pad("4,00"), 19, "82"},
      {"5/0\r", pad("5,00"), 19, "50b"},  // 0 refused, then / 0 skipped silently
      {"5/\r", pad("1,00"), 19, "5"},
      {"-5", pad("-5,00"), 19, "5"},
      {"5-3\r", pad("2,00"), 19, "53"},
      {"5++", pad("10,00"), 19, "5"},
      {"5**", pad("25,00"), 19, "5"},
      {"5+3\r2+1\r", pad("3,00"), 19, "5321"},  // the 2 starts a new calculation
      {"0", pad("0,00"), 19, "0b"},
      {"1.259", pad("1,25"), 22, "1259b"},
      {"1.2.", pad("1,20"), 22, "12b"},
      {"1.2,", pad("1,20"), 22, "12b"},
      {"7,5", pad("7,50"), 22, "75"},
      {"123456789012345", "12.345.678.901.234,00", 19, "123456789012345b"},
      {"12\b", pad("1,00"), 19, "12"},
      {"5\b", pad("0,00"), 19, "5"},
      {"5\r\b", pad("5,00"), 19, "5b"},
      {"5+3C-2\r", pad("-2,00"), 19, "532"},  // after C the minus is a sign again
      {"x", pad("0,00"), 19, "b"},
      // The accumulator's own empty mark: 0 is a value like any other
      {"+5\r", pad("5,00"), 19, "5"},
      {"5-5+3\r", pad("3,00"), 19, "553"},
      // A point after a result starts a new entry
      {"8\r.5", pad("0,50"), 22, "85"},
      {"8\r.5+1\r", pad("1,50"), 22, "851"},
      // A second minus at the start; a sign after a shown result
      {"--5", pad("-5,00"), 19, "b5"},
      {"+-5\r", pad("-5,00"), 19, "5"},
      // A 0 after the point is taken, so 0.05 can be typed
      {"0.0", pad("0,00"), 22, "0b0"},
      {".05", pad("0,05"), 22, "05"},
      // 14 characters at most before the point (the minus counts), and 2
      // decimals after it whatever the count; Backspace over the point gives
      // no place back
      {"12345678901234.\b5", "12.345.678.901.234,00", 19, "123456789012345b"},
      {"1234567890123.45", pad("1.234.567.890.123,45"), 22, "123456789012345"},
      {"99999999999999.99", "99.999.999.999.999,99", 22, "9999999999999999"},
      {"99999999999999.999", "99.999.999.999.999,99", 22, "99999999999999999b"},
      {"-9999999999999.99", "-9.999.999.999.999,99", 22, "999999999999999"},
      {"-12345678901234", "-1.234.567.890.123,00", 19, "12345678901234b"},
      // Decimal arithmetic: no binary rounding shows
      {"0.1+0.2\r", pad("0,30"), 22, "0b10b2"},
      {".5+.5\r", pad("1,00"), 19, "55"},
      {"1.25*1.25\r", pad("1,56"), 22, "125125"},
      {".05*.1\r", pad("0,01"), 22, "051"},   // 0.005 shown rounded half away
      {"10/3*3\r", pad("9,99"), 22, "1033"},  // the quotient goes on as shown
      {"-7/2\r", pad("-3,50"), 22, "72"},
      {"2/3\r", pad("0,67"), 22, "23"},
      // Results the display cannot show are refused
      {"99999999999999*9\r", "99.999.999.999.999,00", 19,
       "99999999999999"
       "9b"},
      {"-9999999999999-1\r", pad("-9.999.999.999.999,00"), 19,
       "9999999999999"
       "1b"},
      {"99999999999999+1\r", "99.999.999.999.999,00", 19,
       "99999999999999"
       "1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexed(c.keys));
    tone.played.clear();
    const auto seen = run(c.keys);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().display, c.display);
    EXPECT_EQ(seen.back().cursorRow, 1);
    EXPECT_EQ(seen.back().cursorCol, c.cursorCol);
    EXPECT_EQ(seen.back().cursorShape, 1);
    EXPECT_EQ(tone.played, sounds(c.sounds));
  }
}

TEST_F(CalculatorTest, KeypadKeysInApplicationModeWorkThroughTheDecoder) {
  struct Case {
    std::string bytes;  // as the terminal sends them
    std::string display;
    int cursorCol;
  } cases[] = {
      {"\x1bOq\x1bOr\x1bOk\x1bOs\x1bOM", pad("15,00"), 19},       // 1 2 + 3 Enter
      {"\x1bOy\x1bOj\x1bOx\x1bOM", pad("72,00"), 19},             // 9 * 8 Enter
      {"\x1bOw\x1bOo\x1bOr\x1bOM", pad("3,50"), 22},              // 7 / 2 Enter
      {"\x1bOv\x1bOm\x1bOt\x1bOM", pad("2,00"), 19},              // 6 - 4 Enter
      {"\x1bOu\x1bOn\x1bOu\x1bOk\x1bOq\x1bOM", pad("6,50"), 22},  // 5 . 5 + 1 Enter
      {"\x1bOs\x1bOl\x1bOp\x1bOu", pad("3,05"), 22},              // 3 , 0 5 (keypad comma)
      {"12+3\r", pad("15,00"), 19},                               // the main keys
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hexed(c.bytes));
    KeyDecoder d;
    std::vector<int> decoded;
    d.feed(c.bytes, decoded);
    d.timeout(decoded);
    const auto seen = run("", decoded);
    EXPECT_EQ(seen.back().display, c.display);
    EXPECT_EQ(seen.back().cursorCol, c.cursorCol);
  }
}

TEST_F(CalculatorTest, OpensInThirteenStepsDrawsThePictureAndEscGivesEverythingBack) {
  paint(screen);
  screen.setColor("gr+/b");
  screen.setCursor(20, 40);
  screen.setCursorShape(0);
  const std::string before = screen.saveAll();
  display.frames.clear();
  display.present(screen);
  std::vector<std::string> rows;
  std::vector<std::string> attrs;
  keys.setBeforeWait([&] {
    rows.clear();
    attrs.clear();
    for (int r = 0; r <= 17; ++r) {
      rows.push_back(bytesAt(screen, r, 0, 26));
      std::string a;
      for (int c = 0; c < 26; ++c) a.push_back(char(screen.at(r, c).attr));
      attrs.push_back(a);
    }
  });
  script.type(key::Esc);
  EXPECT_TRUE(F_CALC(ctx, 7, 45, "W+/N", "N/W", "W/N"));
  // The growth: 13 presented steps from rows 7-9, columns 11-13 to the whole box.
  ASSERT_EQ(display.frames.size(), 1u + 13u);  // the painted screen, then 13 steps
  // The layer cleared the rectangle first, so the steps show by their corners.
  const auto& firstStep = display.frames[1];
  EXPECT_EQ(uint8_t(firstStep.rows[7][11]), 0xD5);
  EXPECT_EQ(uint8_t(firstStep.rows[9][13]), 0xBE);
  EXPECT_EQ(firstStep.rows[6][10], ' ');
  EXPECT_EQ(firstStep.rows[10][14], ' ');
  const auto& lastStep = display.frames[13];
  EXPECT_EQ(uint8_t(lastStep.rows[0][0]), 0xD5);
  EXPECT_EQ(uint8_t(lastStep.rows[16][24]), 0xBE);
  // The picture at the key wait.
  const char* keypadHex[12] = {
      "DA C4 C4 C4 BF DA C4 C4 C4 BF DA C4 C4 C4 BF 20 DA C4 C4 C4 BF",
      "B3 20 37 20 B3 B3 20 38 20 B3 B3 20 39 20 B3 20 B3 45 73 63 B3",
      "C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 20 C0 C4 C4 C4 D9",
      "DA C4 C4 C4 BF DA C4 C4 C4 BF DA C4 C4 C4 BF 20 DA C4 C2 C4 BF",
      "B3 20 34 20 B3 B3 20 35 20 B3 B3 20 36 20 B3 20 B3 2A B3 2F B3",
      "C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 20 C0 C4 C1 C4 D9",
      "DA C4 C4 C4 BF DA C4 C4 C4 BF DA C4 C4 C4 BF 20 DA C4 C2 C4 BF",
      "B3 20 31 20 B3 B3 20 32 20 B3 B3 20 33 20 B3 20 B3 2D B3 2B B3",
      "C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 20 C0 C4 C1 C4 D9",
      "DA C4 C4 C4 BF DA C4 C4 C4 BF DA C4 C4 C4 BF 20 DA C4 C2 C4 BF",
      "B3 20 30 20 B3 B3 20 2E 20 B3 B3 11 D9 20 B3 20 B3 43 B3 1B B3",
      "C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 C0 C4 C4 C4 D9 20 C0 C4 C1 C4 D9",
  };
  ASSERT_EQ(rows.size(), 18u);
  for (int i = 0; i < 12; ++i) {
    std::string want;
    for (const char* p = keypadHex[i]; *p; p += (p[2] ? 3 : 2))
      want.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
    EXPECT_EQ(hexed(rows[size_t(4 + i)].substr(2, 21)), hexed(want)) << "row " << 4 + i;
    for (int c = 2; c <= 22; ++c) EXPECT_EQ(uint8_t(attrs[size_t(4 + i)][size_t(c)]), 0x07);
  }
  EXPECT_EQ(hexed(rows[0]), hexed("\xD5" + std::string(23, '\xCD') + "\xB8."));
  EXPECT_EQ(rows[1],
            "\xB3"
            " " +
                pad("0,00") + " \xB3.");
  EXPECT_EQ(rows[2], "\xB3" + std::string(23, ' ') + "\xB3.");
  EXPECT_EQ(hexed(rows[3]), hexed("\xB3" + std::string(22, '\xC4') + " \xB3."));
  EXPECT_EQ(hexed(rows[16]), hexed("\xD4" + std::string(23, '\xCD') + "\xBE."));
  EXPECT_EQ(rows[17], std::string(26, '.'));
  EXPECT_EQ(uint8_t(attrs[0][0]), 0x0E);  // the frame in Gr+/n
  EXPECT_EQ(uint8_t(attrs[1][2]), 0x70);  // the display in N/W
  EXPECT_EQ(uint8_t(attrs[2][22]), 0x70);
  EXPECT_EQ(uint8_t(attrs[3][1]), 0x1E);  // the line in the caller's colour
  EXPECT_EQ(uint8_t(attrs[1][1]), 0x0E);
  // Esc: the screen, the colour and the layer stack as they were, a block cursor.
  EXPECT_EQ(screen.saveAll(), before);
  EXPECT_EQ(screen.color(), "gr+/b");
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
}

TEST_F(CalculatorTest, PositionsAboveZeroBecomeZeroAndNegativeOnesAreClipped) {
  struct Case {
    int row, col;
  } cases[] = {{7, 45}, {0, 0}, {-3, -5}, {-30, -90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    paint(screen);
    std::string atWait;
    keys.setBeforeWait([&] {
      atWait.clear();
      for (int r = 0; r < 25; ++r) atWait += screen.rowText(r);
    });
    script.type(key::Esc);
    F_CALC(ctx, c.row, c.col, "", "N/W", "W/N");
    // Rows 0-16, columns 0-24 hold the calculator; what the layer cleared
    // outside them is blank, the rest of the screen untouched.
    const int top = std::min(c.row, 0), left = std::min(c.col, 0);
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) {
        if (r <= 16 && col <= 24) continue;
        const bool cleared = r >= top && r <= top + 16 && col >= left && col <= left + 24;
        ASSERT_EQ(atWait[size_t(r * 80 + col)], cleared ? ' ' : '.') << r << "," << col;
      }
    EXPECT_EQ(uint8_t(atWait[0]), 0xD5);
  }
}

TEST_F(CalculatorTest, AltF1OpensItInsideAMessageWaitAndIsUnboundWhileItIsOpen) {
  paint(screen);
  // A bound key runs its routine as the program's runtime does.
  keys.setDispatcher([this](const std::string& routine, int) {
    routines.call(ctx, routine, {Value("MESS"), Value(0), Value("")});
  });
  routines.call(ctx, "SETKEY", {key::AltF1, "P_CALC"});
  std::vector<std::string> shown;
  std::vector<int> shapes;
  std::vector<std::string> whole;  // every cell with its attribute
  keys.setBeforeWait([&] {
    whole.push_back(screen.saveAll());
    shown.push_back(bytesAt(screen, 1, 2, 21) + "|" + bytesAt(screen, 22, 30, 14));
    shapes.push_back(screen.cursorShape());
  });
  // In the message wait: Alt+F1, 4 2, Alt+F1 again (unbound: the bell), Esc;
  // back in the message box, Alt+F1 opens it again, Esc; Enter ends MESS.
  for (int k :
       {key::AltF1, int('4'), int('2'), key::AltF1, key::Esc, key::AltF1, key::Esc, key::Enter})
    script.type(k);
  MESS(ctx, {"Tunggu sebentar"});
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0].substr(22), "Tunggu sebenta");  // the message's own wait
  EXPECT_EQ(shown[1].substr(0, 21), pad("0,00"));    // the calculator on top
  EXPECT_EQ(shown[4].substr(0, 21), pad("42,00"));   // after the refused Alt+F1
  EXPECT_EQ(whole[5], whole[0]);                     // back: the box cell for cell
  EXPECT_EQ(shown[6].substr(0, 21), pad("0,00"));    // opened again, fresh
  EXPECT_EQ(whole[7], whole[0]);
  EXPECT_EQ(shapes[1], 1);  // underline while open
  EXPECT_EQ(tone.played,
            (std::vector<Tone>{normalizeTone(261.63, 8), sounds("42")[0], sounds("42")[1], kBell}));
  EXPECT_EQ(keys.binding(key::AltF1), std::optional<std::string>("P_CALC"));
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(screen.rowText(r), std::string(80, '.')) << r;
}

TEST_F(CalculatorTest, PCalcHidesTheCursorBeforeDrawing) {
  int shapeAtFirstStep = -1;
  display.frames.clear();
  script.type(key::Esc);
  screen.setCursorShape(3);
  routines.call(ctx, "P_CALC", {Value("MAIN"), Value(0), Value("")});
  ASSERT_FALSE(display.frames.empty());
  shapeAtFirstStep = display.frames.front().cursorShape;
  EXPECT_EQ(shapeAtFirstStep, 0);
  EXPECT_EQ(screen.cursorShape(), 3);
  EXPECT_EQ(keys.binding(key::AltF1), std::optional<std::string>("P_CALC"));
}

}  // namespace
}  // namespace pos::testing
