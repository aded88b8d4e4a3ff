// The table browser on a small table with an index and a filter.
#include "platform/widgets/table_browser.h"

#include <cstdio>

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// ITEMS: A01..A20; the NAME index lists them backwards (A20 first); PAKAI
// rejects every fifth, so the view in index order is
// A19 A18 A17 A16 A14 A13 A12 A11 A09 A08 A07 A06 A04 A03 A02 A01.
class TableBrowserTest : public ToolkitFixture {
 protected:
  // Area 1 builds the table exclusively with its NAME index and is then closed, and the browser
  // works on a shared reopen in area 2.
  TableBrowserTest() {
    createTable(
        fs, "items.dbf",
        {{"CODE", 'C', 3, 0}, {"NAME", 'C', 8, 0}, {"PRICE", 'N', 7, 0}, {"PAKAI", 'C', 1, 0}});
    ws.select(1);
    ws.use("items", OpenMode::Exclusive);
    for (int i = 1; i <= 20; ++i) {
      ws.append();
      ws.setField("CODE", Value(code(i)));
      char name[9];
      // NAME counts down while CODE counts up: A01 gets N20 and A20 gets N01, which is why the
      // index puts A20 first.
      std::snprintf(name, sizeof name, "N%02d", 21 - i);
      ws.setField("NAME", Value(name));
      ws.setField("PRICE", Value(i * 100));
      // With i % 5 == 0 marked "0", the filter drops A05, A10, A15 and A20.
      ws.setField("PAKAI", Value(i % 5 == 0 ? "0" : "1"));
    }
    ws.createIndex("itemname", "NAME");
    ws.close();
    ws.select(2);
    ws.use("items", OpenMode::Shared);  // the browsed area is 2, another is selected by routines
    ws.addIndex("itemname");
    ws.setFilter("PAKAI = \"1\"");
    ws.goTop();
    // Standard w/n is 0x07 and enhanced n/w is 0x70, and `highlighted` looks for 0x70.
    screen.setColor("w/n,n/w");
    routines.add("KEYS", [this](Context& c, const Args& a) -> Value { return onKey(c, a); });
    // A routine a column calls: it selects another area, as lookups do.
    routines.add("OTHERAREA", [](Context& c, const Args& a) -> Value {
      c.tables->select(1);
      return Value("<" + a[0].str() + ">");
    });
    routines.add("SPY", [this](Context&, const Args&) -> Value {
      calls.push_back("hot key");
      return {};
    });
  }
  static std::string code(int i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "A%02d", i);
    return buf;
  }
  // Records one entry per handler call as "mode/column/last key/current code", and only mode 4
  // steers the browse: 0 ends it, 2 asks it to refresh around the current record, and 1 carries
  // on.
  Value onKey(Context& c, const Args& a) {
    const int mode = int(a[0].num());
    const int k = c.keys->lastKey();
    // The view can be empty, so the current record is reported as "eof" instead of reading a
    // field.
    std::string current = c.tables->eof() ? "eof" : c.tables->field("CODE").str();
    calls.push_back(std::to_string(mode) + "/" + std::to_string(int(a[1].num())) + "/" +
                    std::to_string(k) + "/" + current);
    if (mode != 4) return 1;
    switch (k) {
      case key::Esc:
        return 0;
      case 'g':
        c.tables->go(8);
        return 2;  // A08
      case 'e':
        c.tables->goBottom();
        c.tables->skip(1);
        return 2;  // end of file
      case 'r':
        c.tables->go(10);
        return 2;  // A10, which the filter rejects
      case 'i':
        c.tables->setOrder(0);
        return 2;  // record order
      case 'q':
        c.tables->select(1);
        return 1;  // the handler may leave another area selected
      default:
        return 1;
    }
  }
  // Rows whose first three cells are blank are skipped, so an empty view, or a last page that is
  // not full, yields fewer codes.
  std::vector<std::string> shownCodes(int firstRow, int lastRow) {
    std::vector<std::string> v;
    for (int r = firstRow; r <= lastRow; ++r) {
      std::string s = screen.rowText(r).substr(0, 3);
      if (s != "   ") v.push_back(s);
    }
    return v;
  }
  // Reports where each run of 0x70 begins, as "code@column", so exactly one entry means exactly
  // one highlighted cell.
  std::string highlighted(int firstRow, int lastRow) {
    std::string found;
    for (int r = firstRow; r <= lastRow; ++r)
      for (int c = 0; c < 40; ++c)
        if (screen.at(r, c).attr == 0x70 && (c == 0 || screen.at(r, c - 1).attr != 0x70))
          found += screen.rowText(r).substr(0, 3) + "@" + std::to_string(c) + " ";
    return found;
  }
  void browse(const std::vector<BrowseColumn>& cols) {
    // The window spans rows 2 to 9: the two-line headings take rows 2 and 3, the separator takes
    // row 4, and rows 5 to 9 give five data rows per page.
    browseTable(ctx, {2, 0, 9, 39}, cols, "KEYS");
  }
  const std::vector<BrowseColumn> kColumns = {
      {"CODE", "Code", ""}, {"name", "Name;of item", "@!"}, {"price", "Price", "9,999"}};
  std::vector<std::string> calls;
};

// Builds the expected codes, so 7 becomes "A07".
std::vector<std::string> codes(std::initializer_list<int> ns) {
  std::vector<std::string> v;
  char buf[8];
  for (int n : ns) {
    std::snprintf(buf, sizeof buf, "A%02d", n);
    v.push_back(buf);
  }
  return v;
}

TEST_F(TableBrowserTest, KeysMoveThroughTheFilteredIndexOrder) {
  struct Case {
    const char* what;
    std::vector<int> typed;  // typed at once, then Esc a second later
    std::vector<std::string> shown;
    std::string highlight;  // "code@column"
    // For example, six Downs from A19 land on the seventh passing record, A12, and the window
    // scrolls to show A17 to A12 with the bar on its bottom row.
    std::vector<std::string> calls;
  } cases[] = {
      {"the first screen", {}, codes({19, 18, 17, 16, 14}), "A19@0 ", {"0/1/0/A19", "4/1/27/A19"}},
      {"Down twice",
       {key::Down, key::Down},
       codes({19, 18, 17, 16, 14}),
       "A17@0 ",
       {"0/1/24/A17", "4/1/27/A17"}},
      {"Down past the last row scrolls",
       std::vector<int>(6, key::Down),
       codes({17, 16, 14, 13, 12}),
       "A12@0 ",
       {"0/1/24/A12", "4/1/27/A12"}},
      {"Up at the top",
       {key::Up},
       codes({19, 18, 17, 16, 14}),
       "A19@0 ",
       {"1/1/5/A19", "4/1/27/A19"}},
      {"PgDn", {key::PgDn}, codes({13, 12, 11, 9, 8}), "A13@0 ", {"0/1/3/A13", "4/1/27/A13"}},
      {"PgDn keeps the row",
       {key::Down, key::PgDn},
       codes({13, 12, 11, 9, 8}),
       "A12@0 ",
       {"0/1/3/A12", "4/1/27/A12"}},
      {"PgDn to the end",
       {key::PgDn, key::PgDn, key::PgDn},
       codes({6, 4, 3, 2, 1}),
       "A01@0 ",
       {"0/1/3/A01", "4/1/27/A01"}},
      {"PgDn at the end",
       {key::PgDn, key::PgDn, key::PgDn, key::PgDn},
       codes({6, 4, 3, 2, 1}),
       "A01@0 ",
       {"2/1/3/A01", "4/1/27/A01"}},
      {"Ctrl+PgDn",
       {key::CtrlPgDn},
       codes({6, 4, 3, 2, 1}),
       "A01@0 ",
       {"0/1/30/A01", "4/1/27/A01"}},
      {"Down at the bottom",
       {key::CtrlPgDn, key::Down},
       codes({6, 4, 3, 2, 1}),
       "A01@0 ",
       {"2/1/24/A01", "4/1/27/A01"}},
      {"Ctrl+PgUp back",
       {key::CtrlPgDn, key::CtrlPgUp},
       codes({19, 18, 17, 16, 14}),
       "A19@0 ",
       {"0/1/31/A19", "4/1/27/A19"}},
      {"PgUp",
       {key::PgDn, key::PgDn, key::PgUp},
       codes({13, 12, 11, 9, 8}),
       "A13@0 ",
       {"0/1/18/A13", "4/1/27/A13"}},
      {"PgUp near the top",
       {key::PgDn, key::Down, key::Up, key::Up, key::PgUp},
       codes({19, 18, 17, 16, 14}),
       "A19@0 ",
       {"0/1/18/A19", "4/1/27/A19"}},
      {"Right to the next column",
       {key::Right},
       codes({19, 18, 17, 16, 14}),
       "A19@5 ",
       {"0/2/4/A19", "4/2/27/A19"}},
      {"End and Home",
       {key::End, key::Home, key::End},
       codes({19, 18, 17, 16, 14}),
       "A19@14 ",
       {"0/3/6/A19", "4/3/27/A19"}},
      {"Right stops at the last column",
       {key::Right, key::Right, key::Right, key::Left},
       codes({19, 18, 17, 16, 14}),
       "A19@5 ",
       {"0/2/19/A19", "4/2/27/A19"}},
      {"a key the browser does not handle",
       {'z'},
       codes({19, 18, 17, 16, 14}),
       "A19@0 ",
       {"4/1/122/A19", "0/1/122/A19", "4/1/27/A19"}},
      // Nor is it the last key: that is still the previous case's Esc.
      {"a hot key never reaches the handler",
       {key::F9},
       codes({19, 18, 17, 16, 14}),
       "A19@0 ",
       {"hot key", "0/1/27/A19", "4/1/27/A19"}},
      {"2: the handler's record on the same row",
       {key::Down, key::Down, 'g'},
       codes({11, 9, 8, 7, 6}),
       "A08@0 ",
       {"4/1/103/A17", "0/1/103/A08", "4/1/27/A08"}},
      {"2 at end of file: the last record",
       {'e'},
       codes({6, 4, 3, 2, 1}),
       "A01@0 ",
       {"4/1/101/A19", "0/1/101/A01", "4/1/27/A01"}},
      {"2 on a rejected record: the next one passing",
       {'r'},
       codes({9, 8, 7, 6, 4}),
       "A09@0 ",
       {"4/1/114/A19", "0/1/114/A09", "4/1/27/A09"}},
      {"2 after a change of order",
       {'i'},
       codes({14, 16, 17, 18, 19}),
       "A19@0 ",
       {"4/1/105/A19", "0/1/105/A19", "4/1/27/A19"}},
      {"the handler leaves another area selected",
       {'q', key::Down},
       codes({19, 18, 17, 16, 14}),
       "A18@0 ",
       {"4/1/113/A19", "0/1/24/A18", "4/1/27/A18"}},
  };
  keys.bind(key::F9, "SPY");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ws.select(2);
    ws.setOrder(1);
    ws.goTop();
    calls.clear();
    // Dots fill the whole screen, so any cell the browser draws outside its window shows up as a
    // mismatch.
    for (int r = 0; r < Screen::kRows; ++r) screen.say(r, 0, std::string(80, '.'));
    const int64_t now = clock.nowUs();
    for (int k : c.typed) script.type(k, now);
    // The one-second gap before Esc gives the idle call (mode 0) recorded after the typed keys,
    // and the final Esc arrives under mode 4, where the handler returns 0.
    script.type(key::Esc, now + 1'000'000);
    keys.put(std::string());  // nothing pending in the buffer
    browse(kColumns);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(shownCodes(5, 9), c.shown);
    EXPECT_EQ(highlighted(5, 9), c.highlight);
    // Keys typed at once leave no idle moment before the first of them.
    EXPECT_EQ(calls, c.calls);
    // The browser hands back area 2 even when the handler or a column's routine selected area 1.
    EXPECT_EQ(ws.current(), 2);
    // The record left current after the browse is the one in the last recorded call, whose last
    // three characters are its code.
    EXPECT_EQ(ws.field("CODE").str(), c.calls.back().substr(c.calls.back().size() - 3));
    // Nothing outside the window.
    for (int r = 0; r < Screen::kRows; ++r) {
      const std::string row = screen.rowText(r);
      if (r < 2 || r > 9) {
        EXPECT_EQ(row, std::string(80, '.')) << r;
      } else {
        EXPECT_EQ(row.substr(40), std::string(40, '.')) << r;
      }
    }
  }
}

TEST_F(TableBrowserTest, HeadingsSeparatorsAndPictures) {
  script.type(key::Esc);
  browse({{"CODE", "Code", ""},
          {"name", "Name;of item", "@!"},
          {"price", "Price", "9,999"},
          {"otherarea(code)", "Via", ""}});
  EXPECT_EQ(screen.rowText(2).substr(0, 40),
            "Code\xB3Name    \xB3Price\xB3Via  " + std::string(15, ' '));
  EXPECT_EQ(screen.rowText(3).substr(0, 40),
            "    \xB3of item \xB3     \xB3     " + std::string(15, ' '));
  EXPECT_EQ(screen.rowText(4).substr(0, 40), "\xC4\xC4\xC4\xC4\xC5" + std::string(8, '\xC4') +
                                                 "\xC5" + std::string(5, '\xC4') + "\xC5" +
                                                 std::string(20, '\xC4'));
  // The "otherarea" column selects area 1 while the row is drawn, yet the rest of the row still
  // comes from area 2.
  EXPECT_EQ(screen.rowText(5).substr(0, 25),
            "A19 \xB3N02     \xB3"
            "1,900\xB3<A19>");
  EXPECT_EQ(screen.at(5, 0).attr, 0x70);
  EXPECT_EQ(screen.at(5, 5).attr, 0x07);
  EXPECT_EQ(ws.current(), 2);  // the column's routine selected area 1; the browser took 2 back
}

// Ctrl+End reaches column 6 and pans so that columns 3 to 6 are shown, while four Rights reach
// column 5 and shift the view by only one, so Column2 comes first.
TEST_F(TableBrowserTest, ColumnsThatDoNotFitArePannedTo) {
  std::vector<BrowseColumn> wide;
  for (int i = 0; i < 6; ++i) wide.push_back({"NAME", "Column" + std::to_string(i + 1), ""});
  // Six columns of 8 cells and a separator: four fit in 40 columns.
  struct Case {
    std::vector<int> typed;
    std::string heading;  // the first heading on the screen
    int col;              // the handler's column number
  } cases[] = {
      {{}, "Column1", 1},
      {{key::CtrlEnd}, "Column3", 6},
      {{key::CtrlEnd, key::CtrlHome}, "Column1", 1},
      {{key::CtrlRight, key::CtrlRight}, "Column3", 3},
      {{key::CtrlRight, key::CtrlLeft}, "Column1", 2},
      {{key::Right, key::Right, key::Right, key::Right}, "Column2", 5},
  };
  for (const auto& c : cases) {
    ws.goTop();
    calls.clear();
    for (int k : c.typed) script.type(k, clock.nowUs());
    // Esc is scripted one microsecond after the other keys, so it is read last.
    script.type(key::Esc, clock.nowUs() + 1);
    browse(wide);
    EXPECT_EQ(screen.rowText(2).substr(0, 7), c.heading);
    // The column number comes from the final Esc call, which shows where the cursor ended up.
    EXPECT_EQ(calls.back(), "4/" + std::to_string(c.col) + "/27/A19");
    // Nothing is drawn past the 40-column window on the heading row.
    EXPECT_EQ(screen.rowText(2).substr(40), std::string(40, ' '));
  }
}

TEST_F(TableBrowserTest, AnEmptyViewShowsHeadingsAndHandsEveryKeyOn) {
  ws.setFilter("PAKAI = \"9\"");
  ws.goTop();
  script.type(key::Down);
  script.type(key::Esc, clock.nowUs() + 1'000'000);
  browse(kColumns);
  // On an empty view, Down is first handed on as mode 4 and then reported as mode 3, and the
  // record stays at "eof" throughout.
  EXPECT_EQ(calls, (std::vector<std::string>{"4/1/24/eof", "3/1/24/eof", "4/1/27/eof"}));
  EXPECT_EQ(screen.rowText(2).substr(0, 4), "Code");
  EXPECT_EQ(shownCodes(5, 9), std::vector<std::string>{});
}

TEST_F(TableBrowserTest, OnlyTheRowsOnTheScreenAreRead) {
  // A table of 3000 records; the last screen costs a handful of reads.
  createTable(fs, "big.dbf", {{"CODE", 'C', 5, 0}});
  ws.select(3);
  ws.use("big", OpenMode::Exclusive);
  for (int i = 1; i <= 3000; ++i) {
    ws.append();
    // The leading digit of 100000 + i is dropped to give a zero-padded five-digit code: 3000 gives
    // "103000", which becomes "03000".
    ws.setField("CODE", Value(std::to_string(100000 + i).substr(1)));
  }
  ws.createIndex("bigcode", "CODE");
  ws.addIndex("bigcode");
  ws.goTop();
  calls.clear();
  size_t before = 0;
  routines.add("COUNT", [&](Context&, const Args& a) -> Value {
    // The first mode 0 call comes before the delayed Ctrl+PgDn arrives, so `before` holds the
    // reads spent on the first screen alone.
    if (a[0].num() == 0 && before == 0) before = fs.count("read");
    // Returning 0 on Esc ends the browse, and any other key returns 1 to continue.
    return keys.lastKey() == key::Esc ? 0 : 1;
  });
  script.type(key::CtrlPgDn, clock.nowUs() + 1);
  script.type(key::Esc, clock.nowUs() + 2);
  // Read counts start from zero just before the browse, so the table building above is not
  // counted.
  fs.calls.clear();
  browseTable(ctx, {2, 0, 9, 39}, {{"CODE", "Code", ""}}, "COUNT");
  EXPECT_LT(before, 40u) << "first screen";
  EXPECT_LT(fs.count("read") - before, 60u) << "Ctrl+PgDn";
  // After Ctrl+PgDn the last record in CODE order sits on the last data row.
  EXPECT_EQ(screen.rowText(9).substr(0, 5), "03000");
}

}  // namespace
}  // namespace pos::testing
