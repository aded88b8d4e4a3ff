// The SEEK... family on the demo shop, as its files lie and renamed to other
// letter cases; the caller's area, the stock index list, the missing alias,
// and F_SUBSEEK's nearest-prefix search.
#include "lookups/code_lookups.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "shop_fixture.h"

namespace pos::testing {
namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }
// Cuts or blank-pads s to exactly n characters, the width at which a found field comes back.
std::string padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Each test runs twice. With false the demo shop's files lie as written; with true their names
// have other letter cases. Every lookup must give the same results either way.
class CodeLookups : public ShopFixture, public ::testing::WithParamInterface<bool> {
 protected:
  CodeLookups() : ShopFixture(GetParam()) {}
  Value call(const std::string& routine, const Value& code) {
    return routines.call(ctx, routine, {code});
  }
};

TEST_P(CodeLookups, FoundShortFieldNotFoundShorterCodeAndZero) {
  // Expected values are read from the raw files, so the cases follow the demo data. stocked is the
  // stock record of item 0, and orphan is the stock record whose code 99000000 has no item.
  const RawTable items = raw("MASTPOS"), stock = raw("indistk");
  ASSERT_EQ(items.get(0, "M_SKU"), "00000000");
  const std::string sku = items.get(0, "M_SKU");
  size_t stocked = 0;  // the stock record of item 0
  while (stock.get(stocked, "I_SKU") != sku) ++stocked;
  size_t orphan = 0;  // stock of an item the master does not have
  while (stock.get(orphan, "I_SKU") != "99000000") ++orphan;
  const std::string noStock = items.get(5, "M_SKU");  // every 7th item from the 6th has none
  // Numeric lookups return numbers, so the raw field text is parsed before comparing.
  auto num = [](const std::string& field) { return Value(std::stod(field)); };

  struct Case {
    const char* routine;
    Value code;
    Value want;
  };
  // A text result comes at the lookup's own width: a wider field is cut (SEEKARE gives 20
  // characters of a longer name) and a narrower one is padded. A shorter code lands on the first
  // entry that starts with it. A code not found gives blanks of that width, or 0 for the numeric
  // lookups. Numeric stock lookups still find stock whose item is missing. The deleted SBY record
  // is still found.
  const Case cases[] = {
      // Found: the field cut to the width, or whole when it is narrower.
      {"SEEKARE", "JKT", "JAKARTA PUSAT DAN SE"},
      {"SEEKTYP", "01", padded("GROSIR", 15)},  // T_NAMA is 15 wide
      {"SEEKSLM", "S010", padded("AGUS SETIAWAN", 20)},
      {"SEEKSKU", sku, padded(items.get(0, "M_NAMA"), 30)},
      {"SEEKSELL", sku, num(items.get(0, "M_SELL"))},
      {"SEEKCOST1", sku, num(items.get(0, "M_COST1"))},
      {"SEEKGRP", "MN01", padded("MAINAN", 25)},
      {"SEEKSIZE", sku, items.get(0, "M_SIZE")},  // 8 characters
      {"SEEKCUS", "C00001", "TOKO SUMBER REJEKI M"},
      {"SEEKCUSD", "D00002", padded("RUMAH IBU WULANDARI", 20)},
      {"SEEKCUSG", "GRS", padded("GROSIR", 20)},
      {"SEEKCUSAL", "C00001", "JL. MANGGA DUA RAYA NO. 17 BLO"},
      {"SEEKVEN", "V0020", "CV KARYA BAYI SEJAHT"},
      {"SEEKBNK", "BNI", "BANK NEGARA INDONESI"},
      {"SEEKLOK", sku, items.get(0, "M_PITA").substr(0, 5)},
      {"SEEKACC", "110200", "BANK BCA REKENING GIRO UT"},
      {"SEEKSTK", sku, num(stock.get(stocked, "I_PCS"))},
      {"SEEKSTKT", sku, num(stock.get(stocked, "I_PCSTK"))},
      {"SEEKSTKG", sku, num(stock.get(stocked, "I_PCSGD"))},
      {"SEEKSTKR", sku, num(stock.get(stocked, "I_PCSRS"))},
      {"SEEKSTKT", "99000000", num(stock.get(orphan, "I_PCSTK"))},
      {"SEEKARE", "SBY", padded("SURABAYA", 20)},  // deleted, still found
      // A shorter code finds the first entry that begins with it.
      {"SEEKARE", "JK", padded("JAKARTA BARAT", 20)},
      {"SEEKCUS", "C0001", padded("CV MAJU BERSAMA", 20)},
      {"SEEKSKU", "0000", padded(items.get(0, "M_NAMA"), 30)},
      // Not found: blanks of the lookup's own width, or 0.
      {"SEEKARE", "XXX", blanks(20)},
      {"SEEKTYP", "99", blanks(20)},
      {"SEEKSKU", "ZZZZZZZZ", blanks(50)},
      {"SEEKSKU", "99000000", blanks(50)},  // stock without item
      {"SEEKSIZE", "ZZ", blanks(2)},
      {"SEEKCUSAL", "C99999", blanks(50)},
      {"SEEKLOK", "ZZ", blanks(5)},
      {"SEEKGRP", "QQ99", blanks(25)},
      {"SEEKACC", "999999", blanks(25)},
      {"SEEKSELL", "ZZ", 0},
      {"SEEKCOST1", "ZZ", 0},
      {"SEEKSTK", noStock, 0},
      {"SEEKSTKT", noStock, 0},
      {"SEEKSTKG", "ZZ", 0},
      {"SEEKSTKR", "ZZ", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call(c.routine, c.code), c.want) << c.routine << "(" << toLiteral(c.code) << ")";
  // Every routine of the family was exercised.
  std::set<std::string> seen;
  for (const Case& c : cases) seen.insert(c.routine);
  // Each routine appears at least once among the cases, so the count of distinct names must equal
  // the size of the family.
  EXPECT_EQ(seen.size(), codeLookups().size());
}

TEST_P(CodeLookups, CallersAreaComesBackAndItsPointerMovesOnlyWhenItIsTheLookupsOwn) {
  // The area table is left on its third record and MASTPOS, the selected area, on its last record.
  // This shows which record pointers each lookup moves.
  ws.select(kAreaArea);
  ws.goTop();
  ws.skip(2);
  const uint32_t areaRec = ws.recno();
  ws.select(kMastposArea);
  ws.goBottom();
  const uint32_t before = ws.recno();

  const RawTable items = raw("MASTPOS");
  EXPECT_EQ(call("SEEKSKU", items.get(9, "M_SKU")),
            padded(items.get(9, "M_NAMA"), 50).substr(0, 30));
  EXPECT_EQ(ws.current(), kMastposArea);
  // Record 9 counted from 0 is record number 10. SEEKSKU moves MASTPOS because MASTPOS is the
  // lookup's own table.
  EXPECT_EQ(ws.recno(), 10u) << "the caller's own table moved to the found record";
  EXPECT_NE(before, 10u);
  call("SEEKSIZE", "ZZ");
  EXPECT_EQ(ws.current(), kMastposArea);
  EXPECT_TRUE(ws.eof()) << "a code not found leaves the caller's own table at end of file";

  // A lookup on another table keeps MASTPOS selected. The area table, however, is left on the
  // record the seek found, not on its third record.
  call("SEEKARE", "BDG");
  EXPECT_EQ(ws.current(), kMastposArea);
  ws.select(kAreaArea);
  EXPECT_NE(ws.recno(), areaRec) << "the looked-up table stays where the seek left it";
  // Called while the area table is selected, a stock lookup returns with that area selected again.
  call("SEEKSTKT", "ZZ");
  EXPECT_EQ(ws.current(), kAreaArea);
}

TEST_P(CodeLookups, StockLookupLeavesIndistkWithItsSingleIndex) {
  // indistk is given three indexes, ordered so that a different one comes first. After the lookup
  // only the one named indistk is open, in the files' letter case, and it controls the order.
  ws.select(kIndistkArea);
  ws.clearIndexes();
  for (const char* n : {"indistk2", "indistk1", "indistk"}) ws.addIndex(n);
  ws.select(kAreaArea);
  call("SEEKSTKT", "00000000");
  WorkArea* stock = ws.area(kIndistkArea);
  ASSERT_EQ(stock->indexCount(), 1u);
  EXPECT_EQ(baseName(stock->index(0).path()), GetParam() ? "INDISTK" : "indistk");
  EXPECT_EQ(stock->order(), 1);
  EXPECT_EQ(ws.current(), kAreaArea);
}

INSTANTIATE_TEST_SUITE_P(Files, CodeLookups, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "CasesSwapped" : "AsWritten";
});

// No table called Area is open, and the default choice is turned off. The error is raised exactly
// once, with retry allowed, and area 2 is selected again afterwards.
TEST_F(ToolkitFixture, MissingAliasIsTheGeneralErrorNamingItAndTheCallersAreaComesBack) {
  makeTable("OTHER", {"A"});
  ws.select(2);
  ws.use("OTHER");
  errors.takeDefault = false;
  EXPECT_THROW(routines.call(ctx, "SEEKARE", {Value("JKT")}), RtError);
  ASSERT_EQ(errors.seen.size(), 1u);
  EXPECT_EQ(errors.seen[0].description, "Alias does not exist");
  EXPECT_EQ(errors.seen[0].subject, "Area");
  EXPECT_TRUE(errors.seen[0].canRetry);
  EXPECT_EQ(ws.current(), 2);
}

// Retry selects the alias again: a table opened meanwhile is found.
struct OpenOnRetry : ErrorHandler {
  // Runs inside decide before Retry is returned. The test uses it to open and fill Area in area 5,
  // then select area 2 again.
  std::function<void()> open;
  // Holds the subject of every error seen, in order. A single entry shows that the first retry
  // already found the table.
  std::vector<std::string> subjects;
  ErrorChoice decide(const RtError& e) override {
    subjects.push_back(e.subject);
    open();
    return ErrorChoice::Retry;
  }
};

TEST_F(ToolkitFixture, RetryAfterTheMissingAliasWasOpenedFindsIt) {
  // Area is made empty here. Its only record, BDG, and its index are added by the retry handler,
  // so the lookup can succeed only through the retry.
  createTable(fs, "Area.dbf", {{"A_KODE", 'C', 3, 0}, {"A_NAMA", 'C', 25, 0}});
  OpenOnRetry retry;
  // A workspace of its own carries the retrying handler. ctx.tables points at it for this test and
  // is set back to ws at the end.
  Workspace other(fs, ctx.settings, retry, clock);
  ctx.tables = &other;
  retry.open = [&] {
    other.select(5);
    other.use("Area");
    other.append();
    other.setField("A_KODE", Value("BDG"));
    other.setField("A_NAMA", Value("BANDUNG"));
    other.unlock();
    other.createIndex("area", "A_KODE");
    other.addIndex("area");
    other.select(2);
  };
  other.select(2);
  EXPECT_EQ(routines.call(ctx, "SEEKARE", {Value("BDG")}), Value(padded("BANDUNG", 20)));
  EXPECT_EQ(retry.subjects, std::vector<std::string>{"Area"});
  EXPECT_EQ(other.current(), 2);
  other.closeAll();
  ctx.tables = &ws;
}

// F_SUBSEEK on a table of codes with the index on them.
class SubSeek : public ToolkitFixture {
 protected:
  // Each code goes into a six-wide CODE field with an index on it, so seeks follow index order:
  // AAAAAA, ABC100, ABC200, ABD100, ABX001, B00001.
  void open(const std::vector<std::string>& codes) {
    makeTable("KODE", codes, 6);
    ws.select(1);
    ws.use("KODE");
    ws.createIndex("KODE", "CODE");
    ws.addIndex("KODE");
  }
  // Gives the code under the pointer, or <eof> when the pointer is past the last record.
  std::string here() { return ws.eof() ? "<eof>" : ws.field("CODE").str(); }
  Value subseek(const std::string& text) { return routines.call(ctx, "F_SUBSEEK", {Value(text)}); }
};

TEST_F(SubSeek, LongestMatchingPartBlanksAndNoMatch) {
  // The pointer lands on the first code in index order that shares the longest leading part with
  // the text. ABZ shares only AB, so it lands on ABC100, the first AB code. Blanks, empty text, or
  // text whose first character matches nothing land on the first record, AAAAAA. The result is
  // true every time.
  open({"ABD100", "ABC200", "ABC100", "ABX001", "B00001", "AAAAAA"});
  struct Case {
    const char* text;
    const char* lands;
  } cases[] = {
      {"ABC999", "ABC100"},                        // three characters match
      {"ABC1  ", "ABC100"},                        // trailing blanks left out
      {"ABZ", "ABC100"},                           // two
      {"B", "B00001"},      {"ABD100", "ABD100"},  // all
      {"      ", "AAAAAA"},                        // blanks: the first record
      {"", "AAAAAA"},       {"ZZZ", "AAAAAA"},     // not even the first character: the first record
  };
  for (const auto& c : cases) {
    EXPECT_EQ(subseek(c.text), Value(true)) << c.text;
    EXPECT_EQ(here(), c.lands) << c.text;
  }
}

TEST_F(SubSeek, CallersMpcrtHoldsTheWorkingLengthOtherwiseItIsGone) {
  open({"ABC100"});
  // A private MPCRT in the caller receives the working length: after searching for ABQ it holds 1,
  // not 99. Once MPCRT is released, the routine leaves none behind.
  ctx.vars.declarePrivate("MPCRT", Value(99));
  subseek("ABQ");
  EXPECT_EQ(ctx.vars.get("MPCRT"), Value(1)) << "after the seek of AB succeeded";
  ctx.vars.release("MPCRT");
  subseek("ABQ");
  EXPECT_FALSE(ctx.vars.exists("MPCRT"));
}

TEST_F(SubSeek, EmptyTableAndFilterPassingNothingEndAtEndOfFile) {
  // An empty table, and a filter that passes no record, both leave the pointer at end of file. The
  // routine still returns true.
  open({});
  EXPECT_EQ(subseek("ABC"), Value(true));
  EXPECT_TRUE(ws.eof());
  ws.close();
  open({"ABC100", "ABD100"});
  ws.setFilter("CODE = \"Q\"");
  EXPECT_EQ(subseek("ABC"), Value(true));
  EXPECT_TRUE(ws.eof());
}

}  // namespace
}  // namespace pos::testing
