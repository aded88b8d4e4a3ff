// FOWARD, BACK and ERASER: wrapping in index order under a filter, one
// record, empty tables, the question, and a record another process holds.
#include "lookups/record_navigation.h"

#include <gtest/gtest.h>

#include "platform/keys/keyboard.h"
#include "platform/table/work_area.h"
#include "support/forked_child.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

// Tables are opened in area 1 with a CODE index built and attached, so moves follow code order and
// not record order.
class Navigation : public ToolkitFixture {
 protected:
  // Codes in record order; the index orders them.
  void open(const std::vector<std::string>& codes) {
    makeTable("NAV", codes, 1);
    ws.select(1);
    ws.use("NAV");
    ws.createIndex("NAV", "CODE");
    ws.addIndex("NAV");
    // Placed last so the area starts on the first record in index order.
    ws.goTop();
  }
  // Reports the end of file as a marker string, so positions past the end compare like codes.
  std::string here() { return ws.eof() ? "<eof>" : ws.field("CODE").str(); }
  std::string step(const char* routine) {
    // Each navigation routine must return an empty string; the test then reads where it left the
    // area.
    EXPECT_EQ(routines.call(ctx, routine, {}), Value(""));
    return here();
  }
};

// Index order is A B C D E; the filter hides C, which leaves A B D E with goTop on A. FOWARD then
// gives B, D, E and wraps to A, B. BACK from B gives A, wraps to E, then D, B, A.
TEST_F(Navigation, ForwardAndBackWrapInIndexOrderUnderTheFilter) {
  open({"D", "B", "A", "C", "E"});
  ws.setFilter("CODE <> \"C\"");
  // Moves to the top again after the filter is set, so the start is the first visible record.
  ws.goTop();
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(step("FOWARD"));
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "D", "E", "A", "B"}));
  seen.clear();
  for (int i = 0; i < 5; ++i) seen.push_back(step("BACK"));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "E", "D", "B", "A"}));
}

// A single record stays put both ways; an empty table, or one whose filter hides everything, stays
// at end of file.
TEST_F(Navigation, OneRecordStaysEmptyAndFilteredOutEndAtEndOfFile) {
  open({"A"});
  EXPECT_EQ(step("FOWARD"), "A");
  EXPECT_EQ(step("BACK"), "A");
  ws.close();
  open({});
  EXPECT_EQ(step("FOWARD"), "<eof>");
  EXPECT_EQ(step("BACK"), "<eof>");
  ws.close();
  open({"A", "B"});
  ws.setFilter("CODE = \"Q\"");
  ws.goTop();
  EXPECT_EQ(step("FOWARD"), "<eof>");
  EXPECT_EQ(step("BACK"), "<eof>");
}

TEST_F(Navigation, EraserNoChangesNothingYesDeletesUnlocksAndMovesOn) {
  open({"B", "A", "C"});
  // In index order A B C, goTop stands on A and one skip reaches B.
  ws.skip(1);  // on B
  script.type('N');
  EXPECT_EQ(step("ERASER"), "B");
  EXPECT_FALSE(ws.deleted());
  EXPECT_NE(atWaits.back().find("Delete"), std::string::npos) << atWaits.back();
  // Checks where the question's framed text stands on row 17, from column 51.
  EXPECT_EQ(row(atWaits.back(), 17).substr(51, 10), "\xB3 Delete \xB3");

  script.type(key::Enter);  // the bar starts on Yes
  // Deleting B moves on to the next record, C; stepping back shows B still reachable and marked,
  // with no record lock left behind.
  EXPECT_EQ(step("ERASER"), "C");
  ws.skip(-1);
  EXPECT_EQ(here(), "B");
  EXPECT_TRUE(ws.deleted()) << "deleted records stay reachable";
  EXPECT_FALSE(ws.area(1)->holdsRecordLock(ws.recno()));

  ws.goBottom();
  script.type('Y');
  // C is last in index order, so deleting it wraps to A.
  EXPECT_EQ(step("ERASER"), "A") << "the last record deleted: on to the first";
  ws.goBottom();
  EXPECT_TRUE(ws.deleted());
}

TEST_F(Navigation, EraserAtEndOfFileAsksAndOnYesDeletesNothingAndGoesToTheFirst) {
  const struct {
    std::vector<std::string> codes;
    char answer;
    const char* after;
  } cases[] = {
      {{"B", "A"}, 'Y', "A"},
      {{"B", "A"}, 'N', "<eof>"},
      {{}, 'Y', "<eof>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.answer) + " on " + std::to_string(c.codes.size()));
    open(c.codes);
    ws.goBottom();
    ws.skip(1);
    ASSERT_TRUE(ws.eof());
    // Both lists are emptied before the call, so the checks below see only this ERASER's question
    // and lock calls.
    atWaits.clear();
    script.type(c.answer);
    fs.calls.clear();
    EXPECT_EQ(step("ERASER"), c.after);
    ASSERT_FALSE(atWaits.empty()) << "no question was asked";
    EXPECT_EQ(row(atWaits.back(), 17).substr(51, 10), "\xB3 Delete \xB3");
    // Past the end, the question is asked but no lock is taken.
    EXPECT_EQ(fs.count("lock"), 0u);
    // Even a Yes at end of file leaves every record undeleted.
    for (ws.goTop(); !ws.eof(); ws.skip(1)) EXPECT_FALSE(ws.deleted()) << here();
    ws.close();
  }
}

// A forked child opens NAV shared, locks record 1 and holds it until told to let go. Meanwhile the
// parent's ERASER keeps retrying the lock.
TEST_F(Navigation, EraserWaitsForTheRecordAnotherProcessHoldsAndDeletesAfterRelease) {
  open({"A", "B"});
  ws.commitAll();
  test::ForkedChild child([](const test::ForkedChild::Channel& ch) {
    Settings settings;
    settings.defaultOpenMode = OpenMode::Shared;
    QuitErrorHandler errors;
    VirtualClock clock;
    Workspace other(realFileSystem(), settings, errors, clock);
    other.use("NAV");
    other.go(1);
    // Exit code 2 means the child never got the lock; it shows in the failure message below.
    if (!other.recordLock()) return 2;
    ch.ready();
    ch.waitGo();
    other.unlock();
    ch.ready();
    ch.waitGo();
    return 0;
  });
  ASSERT_TRUE(child.awaitReady()) << "child could not lock: " << child.wait();
  ws.go(1);
  int attempts = 0;
  // Counts only lock attempts on the table file. On the fourth attempt it has the child unlock and
  // waits for it to confirm, so that attempt is granted.
  fs.beforeLock = [&](const std::string& path, uint64_t) {
    if (path.find("NAV.dbf") == std::string::npos) return;
    if (++attempts == 4) {  // let go after three refusals
      child.go();
      ASSERT_TRUE(child.awaitReady());
    }
  };
  script.type(key::Enter);
  const int64_t before = clock.nowUs();
  routines.call(ctx, "ERASER", {});
  // The hook is cleared so that later lock calls are not counted.
  fs.beforeLock = nullptr;
  EXPECT_EQ(attempts, 4);
  // Refused, refused at once again, a half second, refused, a half second, granted.
  EXPECT_GE(clock.nowUs() - before, 1'000'000);
  ws.go(1);
  EXPECT_TRUE(ws.deleted());
  // Lets the child past its last wait so it exits with 0.
  child.go();
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace pos::testing
