// The TK_ exercise routines, called by name as `toolkit call` does.
#include <fstream>
#include <sstream>

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

class ToolkitExercisesTest : public ToolkitFixture {};

// Keys are queued before each call and must all be used by it. TK_MENU takes row, column and
// prompt triples with an optional starting choice: Enter keeps choice 2, the letter n picks the
// prompt beginning with No, and Esc gives 0. TK_FORM takes row, column, value and picture groups:
// typing 2 and 4 into 0 gives 24, @! upper-cases the typed x, and Esc leaves F1 at 7.
TEST_F(ToolkitExercisesTest, EachFacilitySaysWhatCameOut) {
  struct Case {
    const char* name;
    Args args;
    std::vector<int> typed;
    std::string result;
  } cases[] = {
      {"TK_MENU", {5, 10, " No   ", 6, 10, " Yes  ", 2}, {13}, "CHOICE=2 LASTKEY=13"},
      {"TK_MENU", {5, 10, " No   ", 6, 10, " Yes  ", 2}, {'n'}, "CHOICE=1 LASTKEY=110"},
      {"TK_MENU", {5, 10, " No   ", 6, 10, " Yes  "}, {27}, "CHOICE=0 LASTKEY=27"},
      {"TK_FORM",
       {5, 10, 0, "9999 pcs", 6, 10, "ab   ", "@!"},
       {'2', '4', 13, 'x', 13},
       "F1=24 F2=\"XB   \" LASTKEY=13"},
      {"TK_FORM", {5, 10, 7, "99"}, {'1', 27}, "F1=7 LASTKEY=27"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.typed) script.type(k);
    EXPECT_EQ(toLiteral(routines.call(ctx, c.name, c.args)), toLiteral(Value(c.result)));
    EXPECT_EQ(script.pending(), 0u);
  }
}

// Arguments are row, column and text triples. Going back to column 0 on the same row is done with
// a carriage return rather than a new line, as the file bytes show. PROW and PCOL report the head
// after the last text.
TEST_F(ToolkitExercisesTest, PrintGoesThroughThePositioningRule) {
  printer.open("out.prn");
  EXPECT_EQ(routines.call(ctx, "TK_PRINT", {1, 2, "ab", 1, 0, "c"}), Value("PROW=1 PCOL=1"));
  printer.close();
  std::ifstream in(dir + "/out.prn", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "\r\n  ab\rc");
  EXPECT_FALSE(printer.deviceToPrinter());  // switched back
}

// Down moves from K1 to the second record and Enter ends the browse. Row 1 holds the heading and
// rows 3 to 5 hold the three records.
TEST_F(ToolkitExercisesTest, BrowseShowsTheTableAndEndsOnEscOrEnter) {
  makeTable("codes", {"K1", "K2", "K3"});
  script.type(key::Down);
  script.type(key::Enter);
  EXPECT_EQ(routines.call(ctx, "TK_BROWSE", {"codes"}), Value("RECNO=2 LASTKEY=13"));
  EXPECT_EQ(screen.rowText(1).substr(0, 4), "CODE");
  EXPECT_EQ(screen.rowText(3).substr(0, 2), "K1");
  EXPECT_EQ(screen.rowText(5).substr(0, 2), "K3");
  EXPECT_FALSE(ws.used());  // closed again
}

}  // namespace
}  // namespace pos::testing
