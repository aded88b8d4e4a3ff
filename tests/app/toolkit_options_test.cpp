// The options of `toolkit call`: --set and --printer.
#include "programs/toolkit/toolkit_options.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

// Each case parses into fresh options, and only the message is compared when parsing fails. A
// --set literal is typed like any literal: 12 becomes a number, a quoted text loses its quotes,
// and a date becomes a date. An empty literal gives an empty text. A name must start with a letter
// and hold no blank. -- separates calls, so the third case holds two. An option needing a value
// refuses a following word that is itself an option.
TEST(ToolkitOptions, SetAndPrinterHoldForTheWholeRun) {
  struct Case {
    std::vector<std::string> words;
    std::string error;  // "" when the words are fine
    std::vector<std::pair<std::string, Value>> sets;
    std::string printer;
    size_t calls;
  } cases[] = {
      {{"--set", "PRNT=out.prn", "TK_PRINT"}, "", {{"PRNT", Value("out.prn")}}, "", 1},
      {{"--set=N=12", "--set", "T=\"a b\"", "OK"},
       "",
       {{"N", Value(12)}, {"T", Value("a b")}},
       "",
       1},
      {{"--set", "D=2024-03-05", "--printer", "lpt1", "OK", "--", "OK"},
       "",
       {{"D", Value(Date::fromYmd(2024, 3, 5))}},
       "lpt1",
       2},
      {{"--printer=x.prn", "OK"}, "", {}, "x.prn", 1},
      {{"--set", "E=", "OK"}, "", {{"E", Value("")}}, "", 1},
      {{"--set", "NOEQUALS", "OK"}, "--set: wants NAME=LITERAL, got \"NOEQUALS\"", {}, "", 0},
      {{"--set", "9X=1", "OK"}, "--set: wants NAME=LITERAL, got \"9X=1\"", {}, "", 0},
      {{"--set", "A B=1", "OK"}, "--set: wants NAME=LITERAL, got \"A B=1\"", {}, "", 0},
      {{"--printer"}, "--printer needs a value: NAME", {}, "", 0},
      {{"--printer", "--set", "X=1", "OK"},
       "--printer needs a value: NAME, not the option --set",
       {},
       "",
       0},
      {{"--set", "--hold", "OK"},
       "--set needs a value: NAME=LITERAL, not the option --hold",
       {},
       "",
       0},
      {{"--set"}, "--set needs a value: NAME=LITERAL", {}, "", 0},
      {{"--nosuch", "OK"}, "unknown option --nosuch", {}, "", 0},
      // Options stop at the first routine name: later words are its arguments.
      {{"OK", "--set", "X=1"}, "", {}, "", 1},
  };
  for (const auto& c : cases) {
    std::string what;
    // Joins the words for SCOPED_TRACE, so a failing case shows its whole command line.
    for (const auto& w : c.words) what += w + " ";
    SCOPED_TRACE(what);
    ToolkitOptions o;
    auto err = parseToolkitCall(c.words, o);
    EXPECT_EQ(err.value_or(""), c.error);
    // Options are compared only when parsing succeeded.
    if (err) continue;
    EXPECT_EQ(o.sets, c.sets);
    EXPECT_EQ(o.printer, c.printer);
    EXPECT_EQ(o.calls.size(), c.calls);
  }
}

TEST(ToolkitOptions, HelpNamesEachOption) {
  const std::string help = toolkitOptionsHelp();
  EXPECT_NE(help.find("--set NAME=LITERAL"), std::string::npos);
  EXPECT_NE(help.find("--printer NAME"), std::string::npos);
}

// --exclusive accepts both the separate-word and the = form. It keeps table names as typed, case
// included, in the order given, and fails with its own message when it has no value.
TEST(ToolkitOptions, HoldTakesTablesForTheWholeRun) {
  ToolkitOptions o;
  ASSERT_EQ(parseToolkitCall({"--exclusive", "indistk", "--exclusive=MASTPOS", "DAFHRG"}, o), std::nullopt);
  EXPECT_EQ(o.exclusiveTables, (std::vector<std::string>{"indistk", "MASTPOS"}));
  ToolkitOptions bad;
  EXPECT_EQ(parseToolkitCall({"--exclusive"}, bad), std::optional<std::string>("--exclusive needs a value: TABLE"));
}

}  // namespace
}  // namespace pos
