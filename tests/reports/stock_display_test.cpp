/*
 * Tests AFTERDAK, which waits five seconds and then shows stock rows one at a time, pausing
 * kRowPauseUs after each, with every drawn state recorded as a frame of the RecordingDisplay. Each
 * test first builds the indistk and mastpos tables with makeTables or makeItems. It then schedules
 * keys on the virtual clock with keyAfterRows or script.type before calling AFTERDAK. The checks
 * cover the frames and their colour attributes, the key handed back through keys.wait, and the
 * restored screen, colour, variables and closed tables.
 */
#include "reports/stock_display.h"

#include <gtest/gtest.h>

#include "platform/runtime/error.h"
#include "platform/screen/presentation.h"
#include "platform/table/dbf_create.h"
#include "support/toolkit_fixture.h"

namespace pos {
namespace {

// One indistk record; krt, box and pcs go to I_KRT, I_BOX and I_PCS, the CRT, BOX and PCS columns
// of the display.
struct StockRow {
  std::string sku;
  double krt, box, pcs;
};
// One mastpos record; box, pcs and size are shown joined, as in "6/ 12/400G".
struct ItemRow {
  std::string sku, name;
  double box, pcs;
  std::string size;
};

// Virtual microseconds; keyAfterRows adds whole row pauses to this start.
constexpr int64_t kStart = 5'000'000;  // the display starts after five seconds

class StockDisplay : public testing::ToolkitFixture {
 protected:
  // Bound keys run their routine through the dispatcher. The caller's screen is presented and the
  // frames are cleared, so frame 0 is the display's first row.
  StockDisplay() {
    keys.setDispatcher(
        [this](const std::string& routine, int) { routines.call(ctx, routine, {}); });
    // The caller's screen is on the terminal already; frames count what the display drew.
    presentNow(ctx);
    display.frames.clear();
  }
  // Both tables are filled in area 9 opened exclusively and indexed on their code, then area 1 is
  // selected again.
  void makeTables(const std::vector<StockRow>& stock, const std::vector<ItemRow>& items) {
    createTable(
        fs, "indistk.dbf",
        {{"I_SKU", 'C', 8, 0}, {"I_PCS", 'N', 8, 0}, {"I_KRT", 'N', 6, 0}, {"I_BOX", 'N', 4, 0}});
    createTable(fs, "mastpos.dbf",
                {{"M_SKU", 'C', 8, 0},
                 {"M_NAMA", 'C', 30, 0},
                 {"M_BOX", 'N', 4, 0},
                 {"M_PCS", 'N', 4, 0},
                 {"M_SIZE", 'C', 8, 0}});
    ws.select(9);
    ws.use("indistk", OpenMode::Exclusive);
    for (const auto& s : stock) {
      ws.append();
      ws.setField("I_SKU", Value(s.sku));
      ws.setField("I_KRT", Value(s.krt));
      ws.setField("I_BOX", Value(s.box));
      ws.setField("I_PCS", Value(s.pcs));
    }
    ws.createIndex("indistk", "I_SKU");
    ws.use("mastpos", OpenMode::Exclusive);
    for (const auto& i : items) {
      ws.append();
      ws.setField("M_SKU", Value(i.sku));
      ws.setField("M_NAMA", Value(i.name));
      ws.setField("M_BOX", Value(i.box));
      ws.setField("M_PCS", Value(i.pcs));
      ws.setField("M_SIZE", Value(i.size));
    }
    ws.createIndex("mastpos1", "M_SKU");
    ws.close();
    ws.select(1);
  }
  // n stock items 01000001.. with a matching item each.
  void makeItems(int n) {
    std::vector<StockRow> s;
    std::vector<ItemRow> i;
    for (int k = 1; k <= n; ++k) {
      // Pads the number to four digits: k=7 gives "01000007", k=20 gives "01000020".
      const std::string sku =
          "0100" + std::string(4 - std::to_string(k).size(), '0') + std::to_string(k);
      // Only the piece count varies, k pieces for item k, so each row is told apart by its code.
      s.push_back({sku, 0, 0, double(k)});
      i.push_back({sku, "ITEM " + std::to_string(k), 1, 1, "S"});
    }
    makeTables(s, i);
  }
  // The key `key` pressed right after row n of the display was shown.
  void keyAfterRows(int n, int key) { script.type(key, kStart + int64_t(n) * kRowPauseUs); }
  const RecordingDisplay::Frame& lastFrame() { return display.frames.back(); }
  static std::string sku(int k) {
    return "0100" + std::string(4 - std::to_string(k).size(), '0') + std::to_string(k);
  }
  // Selecting each area as it scans leaves the last area scanned selected.
  bool anyTableOpen() {
    for (int a = 1; a <= 20; ++a) {
      ws.select(a);
      if (ws.used()) return true;
    }
    return false;
  }
};

// The first stock item has a master record and the second has none; 12345 cartons is too wide for
// the CRT column.
TEST_F(StockDisplay, RowLayoutTitleAndHeading) {
  makeTables({{"01000001", 1, 2, 3}, {"01000002", 12345, 0, -5}},
             {{"01000001", "SUSU BAYI FORMULA 400 GRAM EXTRA", 6, 12, "400G"}});
  keyAfterRows(2, key::Enter);
  AFTERDAK(ctx);
  ASSERT_EQ(display.frames.size(), 2u);
  const auto& f = display.frames[1];
  EXPECT_EQ(f.rows[0], std::string(80, '\xC4'));
  EXPECT_EQ(f.rows[1], std::string(18, ' ') +
                           "PERSEDIAAN STOCK SETELAH PEMBUATAN  FAKTUR TERAKHIR" +
                           std::string(11, ' '));
  EXPECT_EQ(f.rows[2], std::string(80, '\xC4'));
  EXPECT_EQ(f.rows[3],
            "  KODE      N A M A                          SIZE            CRT    BOX    PCS  ");
  EXPECT_EQ(f.rows[4], std::string(80, '\xCD'));
  // The 32-character name is cut to 28 characters, "SUSU BAYI FORMULA 400 GRAM E".
  EXPECT_EQ(f.rows[5],
            "  01000001  SUSU BAYI FORMULA 400 GRAM E   6/ 12/400G          1      2      3  ");
  // No item record: only the code and the counts; a count too wide shows asterisks.
  EXPECT_EQ(f.rows[6], "  01000002" + std::string(50, ' ') + "****      0     -5  ");
}

// Frame k-1 holds row k at screen row 4+k with the row below still blank. The key lands at exactly
// three pauses, so no fourth pause is waited.
TEST_F(StockDisplay, EachRowIsShownBeforeItsPause) {
  makeItems(3);
  keyAfterRows(3, 'q');
  AFTERDAK(ctx);
  ASSERT_EQ(display.frames.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(display.frames[size_t(k - 1)].rows[size_t(4 + k)].substr(2, 8), sku(k));
    if (k < 3) {
      EXPECT_EQ(display.frames[size_t(k - 1)].rows[size_t(5 + k)], std::string(80, ' '));
    }
  }
  EXPECT_EQ(clock.nowUs(), kStart + 3 * kRowPauseUs);
}

// 02000001 and the all-zero 01000002 are not shown. The three remaining items repeat after five
// rows, and the second pass takes the next colour.
TEST_F(StockDisplay, ShortListWrapsInTheNextColourAndOnlyFilteredItemsShow) {
  makeTables({{"01000001", 0, 0, 1},
              {"02000001", 5, 5, 5},
              {"01000002", 0, 0, 0},
              {"01000003", 0, 1, 0},
              {"0100004X", 1, 0, 0}},
             {});
  screen.setColor("w/n");
  keyAfterRows(5, key::Esc);
  AFTERDAK(ctx);
  const auto& f = lastFrame();
  const std::string expected[] = {"01000001", "01000003", "0100004X", "01000001", "01000003"};
  // 0x07 is the caller's "w/n"; 0x1F is the colour of the second pass.
  const uint8_t attr[] = {0x07, 0x07, 0x07, 0x1F, 0x1F};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f.rows[size_t(5 + i)].substr(2, 8), expected[i]) << i;
    EXPECT_EQ(uint8_t(f.attrs[size_t(5 + i)][2]), attr[i]) << i;
  }
}

// After row 17 reaches screen row 21, rows 18 and 19 scroll the list up by two, so in frame 19
// screen row r shows item r-2.
TEST_F(StockDisplay, ScrollsOnceRowTwentyOneIsWritten) {
  makeItems(20);
  keyAfterRows(19, 'a');
  AFTERDAK(ctx);
  ASSERT_EQ(display.frames.size(), 19u);
  const auto& at17 = display.frames[16];
  EXPECT_EQ(at17.rows[5].substr(2, 8), sku(1));
  EXPECT_EQ(at17.rows[21].substr(2, 8), sku(17));
  const auto& at19 = display.frames[18];
  for (int r = 5; r <= 21; ++r) EXPECT_EQ(at19.rows[size_t(r)].substr(2, 8), sku(r - 2)) << r;
  EXPECT_EQ(at19.rows[22], std::string(80, ' '));
  EXPECT_EQ(at19.rows[4], std::string(80, '\xCD'));  // the heading stays
}

// With nothing passing, each row is an empty item with zero counts, and the colour still advances
// at every row.
TEST_F(StockDisplay, NoItemPassesTheFilter) {
  makeTables({{"02000001", 1, 1, 1}, {"01000001", 0, 0, 0}}, {});
  screen.setColor("w/n");
  keyAfterRows(3, 'x');
  AFTERDAK(ctx);
  const auto& f = lastFrame();
  const uint8_t attr[] = {0x07, 0x1F, 0x2F};  // a new colour at every row
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.rows[size_t(5 + i)], std::string(60, ' ') + "   0      0      0  ") << i;
    EXPECT_EQ(uint8_t(f.attrs[size_t(5 + i)][60]), attr[i]) << i;
  }
}

// With one item every row starts a new pass: w/n first, then backgrounds 1 to 8 (0x1F to 0x8F),
// and back to 0x1F at the tenth row.
TEST_F(StockDisplay, ColoursCycleThroughEightBackgrounds) {
  makeItems(1);
  screen.setColor("w/n");
  keyAfterRows(10, 'x');
  routines.call(ctx, "AFTERDAK", {});
  EXPECT_EQ(ctx.vars.find("C"), std::nullopt);  // the caller had no C: nothing left behind
  const auto& f = lastFrame();
  const uint8_t attr[] = {0x07, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x8F, 0x1F};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(uint8_t(f.attrs[size_t(5 + i)][2]), attr[i]) << i;
}

// The caller declares private I, L, C, CLR, SCR and HIT, and AFTERDAK assigns to those rather than
// to new ones.
TEST_F(StockDisplay, TheEndingKeyIsHandedBackAndEverythingRestored) {
  makeItems(2);
  screen.setColor("gr+/n");
  screen.say(10, 10, "caller's screen");
  screen.say(0, 0, "top row");
  const std::string before = screenText();
  ws.select(5);
  ws.use("mastpos", OpenMode::Shared);  // the caller's own table
  for (const auto& v : {"I", "L", "C", "CLR", "SCR", "HIT"}) ctx.vars.declarePrivate(v, Value(-1));
  keyAfterRows(4, key::F6);
  // This later key stays queued, so keys.wait returns it after F6.
  script.type('z', kStart + 10 * kRowPauseUs);
  AFTERDAK(ctx);
  // F6 is -5, and 256 - 5 = 251.
  EXPECT_EQ(keys.wait(), 251);  // F6 (-5) modulo 256
  EXPECT_EQ(keys.wait(), 'z');
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(screen.color(), "gr+/n");
  EXPECT_EQ(screen.cursorShape(), 0);
  EXPECT_EQ(ctx.vars.get("NO_LYR").num(), 0);
  EXPECT_FALSE(anyTableOpen());
  // The caller's variables of those names were used.
  EXPECT_EQ(ctx.vars.get("I"), Value(key::F6));
  EXPECT_EQ(ctx.vars.get("L"), Value(9));
  EXPECT_EQ(ctx.vars.get("C"), Value(3));  // two rounds of two items began
  EXPECT_EQ(ctx.vars.get("CLR"), Value("gr+/n"));
  EXPECT_EQ(ctx.vars.get("HIT"), Value(40000));
  // 23*79*2 = 3634 characters of saved screen.
  EXPECT_EQ(ctx.vars.get("SCR").str().size(), size_t(23 * 79 * 2));
}

TEST_F(StockDisplay, AKeyInTheFirstFiveSecondsDrawsNothingAndHandsBackZero) {
  makeItems(2);
  const std::string before = screenText();
  // One microsecond before kStart: nothing is drawn and 0 is handed back.
  script.type(key::Enter, 4'999'999);
  script.type('n', 6'000'000);
  AFTERDAK(ctx);
  EXPECT_TRUE(display.frames.empty());
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(keys.wait(), 0);
  EXPECT_EQ(keys.wait(), 'n');  // a later key was not consumed
  EXPECT_FALSE(anyTableOpen());
}

// F6 is bound to PROBE, and ran staying 0 shows that AFTERDAK takes the key without running its
// handler.
TEST_F(StockDisplay, ABoundKeyEndsEitherPhaseAndItsHandlerDoesNotRun) {
  const struct {
    int64_t at;  // after the call
    size_t frames;  // what the display drew before the key
    int back;       // the key handed back
  } cases[] = {
      {1'000'000, 0, 0},                  // in the five-second wait
      {kStart + 2 * kRowPauseUs, 2, 251},  // in the display, after two rows
  };
  makeItems(2);
  int ran = 0;
  routines.add("PROBE", [&](Context&, const Args&) -> Value {
    ++ran;
    return {};
  });
  for (const auto& c : cases) {
    keys.bind(key::F6, "PROBE");
    display.frames.clear();
    // The clock carries on from the previous case, so each time is measured from now.
    script.type(key::F6, clock.nowUs() + c.at);
    AFTERDAK(ctx);
    EXPECT_EQ(ran, 0) << c.at;
    EXPECT_EQ(display.frames.size(), c.frames) << c.at;
    EXPECT_EQ(keys.wait(), c.back) << c.at;
    EXPECT_FALSE(anyTableOpen());
  }
}

// No key is scripted, so AFTERDAK is expected to throw RtError.
TEST_F(StockDisplay, WithNoKeyThatCanComeTheDisplayFailsInsteadOfRunningOn) {
  makeItems(2);
  EXPECT_THROW(AFTERDAK(ctx), RtError);
}

// Another Workspace holds mastpos exclusively, so AFTERDAK draws nothing, hands back 0 and leaves
// no table open.
TEST_F(StockDisplay, ATableThatCannotBeOpenedEndsInOrder) {
  makeItems(2);
  Workspace other(fs, ctx.settings, errors, clock);  // another program holding mastpos
  other.select(1);
  other.use("mastpos", OpenMode::Exclusive);
  ASSERT_TRUE(other.used());
  const std::string before = screenText();
  AFTERDAK(ctx);
  EXPECT_TRUE(display.frames.empty());
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(keys.wait(), 0);
  EXPECT_FALSE(anyTableOpen());
  other.closeAll();
}

}  // namespace
}  // namespace pos
