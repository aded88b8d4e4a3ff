// Date digits, day and month names on fixed days of the wall clock, elapsed
// clock time, and DELETEFILE with names a shell would read.
#include "lookups/dates_and_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

Value ymd(int y, int m, int d) { return Value(Date::fromYmd(y, m, d)); }

TEST_F(ToolkitFixture, D2charTakesFixedPositionsOfTheDateText) {
  // With dd/mm/yyyy the digits come from fixed places in the date text: 31/12/2016 gives 31, 12
  // and 16, so 311216. The result also goes into a private DEMY when one exists.
  ctx.settings.dateFormat = "dd/mm/yyyy";
  ctx.vars.declarePrivate("DEMY");
  EXPECT_EQ(routines.call(ctx, "D2CHAR", {ymd(2016, 12, 31)}), Value("311216"));
  EXPECT_EQ(ctx.vars.get("DEMY"), Value("311216"));
  // A second argument of true gives the same six digits. false drops the day and leaves month and
  // year, 1216.
  EXPECT_EQ(routines.call(ctx, "D2CHAR", {ymd(2016, 3, 5), Value(true)}), Value("050316"));
  EXPECT_EQ(routines.call(ctx, "D2CHAR", {ymd(2016, 12, 31), Value(false)}), Value("1216"));
  // An empty date: blanks where the digits stand.
  EXPECT_EQ(routines.call(ctx, "D2CHAR", {Value(Date{})}), Value("      "));
  // A format that is not ten characters long reads the positions from dd-mm-yyyy.
  ctx.settings.dateFormat = "mm/dd/yy";
  // mm/dd/yy is eight characters long, so the date is read as if written dd-mm-yyyy and the result
  // does not change.
  EXPECT_EQ(routines.call(ctx, "D2CHAR", {ymd(2016, 12, 31)}), Value("311216"));
  // Once DEMY is released, the routine does not create it again.
  ctx.vars.release("DEMY");
  routines.call(ctx, "D2CHAR", {ymd(2016, 12, 31)});
  EXPECT_FALSE(ctx.vars.exists("DEMY"));
}

TEST_F(ToolkitFixture, HariWritesTodaysLocalDateOnRow24) {
  struct Case {
    Date today;
    const char* left;   // from column 1
    const char* right;  // from column 10
  } cases[] = {
      {Date::fromYmd(2016, 3, 8), "Selasa,", " 8 Maret 2016"},
      {Date::fromYmd(2016, 10, 7), "Jumat,", " 7 Oktober 2016"},
      {Date::fromYmd(2016, 11, 30), "Rabu,", "30 Nopember 2016"},
      {Date::fromYmd(2016, 12, 25), "Minggu,", "25 Desember 2016"},
      {Date::fromYmd(2017, 1, 1), "Minggu,", " 1 Januari 2017"},
  };
  ctx.vars.declarePrivate("BUL");
  ctx.vars.declarePrivate("TGL");
  for (const auto& c : cases) {
    // HARI takes today from the clock, not from DATE. On row 24 the day name and a comma start at
    // column 1, and the date starts at column 10 with the day right-aligned in two places.
    clock.fixToday(c.today);
    screen.clear();
    ctx.vars.assign("DATE", Value(Date::fromYmd(1999, 1, 1)));  // the working date plays no part
    routines.call(ctx, "HARI", {});
    std::string want(80, ' ');
    want.replace(1, strlen(c.left), c.left);
    want.replace(10, strlen(c.right), c.right);
    EXPECT_EQ(screen.rowText(24), want) << c.right;
  }
  // BUL and TGL hold the month and day of the last case, 1 January 2017. The month is unpadded and
  // the day is padded to two characters.
  EXPECT_EQ(ctx.vars.get("BUL"), Value("1"));
  EXPECT_EQ(ctx.vars.get("TGL"), Value(" 1"));
  EXPECT_FALSE(ctx.vars.exists("BULAN12")) << "the names live only while HARI runs";
}

TEST_F(ToolkitFixture, SeekhariNamesTheDay) {
  EXPECT_EQ(routines.call(ctx, "SEEKHARI", {ymd(2016, 12, 25)}), Value("Minggu"));
  EXPECT_EQ(routines.call(ctx, "SEEKHARI", {ymd(2016, 12, 31)}), Value("Sabtu"));
  EXPECT_EQ(routines.call(ctx, "SEEKHARI", {ymd(2016, 3, 8)}), Value("Selasa"));
  // An empty date names no day and gives a single blank.
  EXPECT_EQ(routines.call(ctx, "SEEKHARI", {Value(Date{})}), Value(" "));
}

TEST_F(ToolkitFixture, JamGivesTheElapsedTimeAndNeverCrashes) {
  struct Case {
    const char* start;
    const char* end;
    double days;
    const char* want;
  } cases[] = {
      {"08:50:30", "09:10:15", 0, "00:19:45"},
      {"22:00:00", "02:30:00", 1, "04:30:00"},
      {"10:00:00", "", 2, "48:00:00"},
      {"10:00:00", "        ", 0, "00:00:00"},
      {"12:34:56", "12:34:56", 0, "00:00:00"},
      {"00:00:00", "00:00:00", 5, "120:00:00"},  // every digit of the hours
      {"10:59:59", "11:00:00", 0, "00:00:01"},   // a borrowed minute, then an hour
      {"00:00:00", "23:59:59", 0, "23:59:59"},
      // Not clock readings: short, not digits, empty start.
      {"8:5", "09:10:15", 0, "01:10:15"},
      {"ab:cd:ef", "01:02:03", 0, "01:02:03"},
      {"", "01:02:03", 0, "01:02:03"},
      {"09", "10", 0, "01:00:00"},
      {"10:00:00", "09:00:00", 0, "-1:00:00"},  // an end before the start without days
  };
  // Elapsed time is the end minus the start plus 24 hours per day. For example, 22:00:00 to
  // 02:30:00 with one day gives 26:30 - 22:00 = 04:30:00. The hours grow past two digits (120), an
  // end before the start with no days gives -1:00:00, and a start such as ab:cd:ef or empty gives
  // the end time itself. Each result is also stored in TJAM.
  ctx.vars.declarePrivate("TJAM");
  for (const auto& c : cases) {
    EXPECT_EQ(routines.call(ctx, "JAM", {Value(c.start), Value(c.end), Value(c.days)}),
              Value(c.want))
        << c.start << " to " << c.end << " +" << c.days;
    EXPECT_EQ(ctx.vars.get("TJAM"), Value(c.want));
  }
}

class DeleteFile : public ToolkitFixture {
 protected:
  void touch(const std::string& name) { std::ofstream(name) << "x"; }
  bool there(const std::string& name) { return std::filesystem::exists(name); }
  // Calls DELETEFILE with one name. The outcome is checked on disk only.
  void del(const std::string& name) { routines.call(ctx, "DELETEFILE", {Value(name)}); }
};

TEST_F(DeleteFile, NamesAShellWouldReadAreOnlyNames) {
  // Each name is deleted as a plain file name, and no command runs, so pwned and pwned2 never
  // appear. a and b survive the deletion of a;b, and * matches no file, so a remains.
  for (const char* n : {"a;b", "$(touch pwned)", "with blanks.txt", "a", "b", "`touch pwned2`"})
    touch(n);
  del("a;b");
  del("$(touch pwned)");
  del("with blanks.txt");
  del("`touch pwned2`");
  for (const char* n :
       {"a;b", "$(touch pwned)", "with blanks.txt", "`touch pwned2`", "pwned", "pwned2"})
    EXPECT_FALSE(there(n)) << n;
  EXPECT_TRUE(there("a"));
  EXPECT_TRUE(there("b"));
  del("*");
  EXPECT_TRUE(there("a")) << "no pattern is expanded";
}

TEST_F(DeleteFile, MissingFolderCaseAndBackslash) {
  // A missing file and an empty name both return normally. A folder is not removed, whichever
  // letter case names it.
  del("missing.txt");  // returns normally
  del("");
  std::filesystem::create_directory("KEEP");
  del("KEEP");
  del("keep");
  EXPECT_TRUE(std::filesystem::is_directory("KEEP"));
  std::filesystem::create_directory("Sub");
  touch("Sub/Data.TXT");
  // Backslashes act as folder separators and letter case is ignored, so sub\data.txt removes
  // Sub/Data.TXT.
  del("sub\\data.txt");
  EXPECT_FALSE(there("Sub/Data.TXT"));
  // The exact name first, and only one file.
  touch("x.txt");
  touch("X.TXT");
  del("X.TXT");
  EXPECT_FALSE(there("X.TXT"));
  EXPECT_TRUE(there("x.txt"));
}

}  // namespace
}  // namespace pos::testing
