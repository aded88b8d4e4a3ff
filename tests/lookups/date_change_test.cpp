// SYSDATE: the closed period of one shop, the yearly backup of pers.dbf in
// its cases, and the date shown after Yes.
#include "lookups/date_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "batch/raw_dbf.h"
#include "platform/keys/keyboard.h"
#include "shop_fixture.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

namespace sfs = std::filesystem;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// True when any captured screen contains the text anywhere.
bool anyShows(const std::vector<std::string>& screens, const std::string& text) {
  return std::any_of(screens.begin(), screens.end(),
                     [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

class DateChange : public ToolkitFixture {
 protected:
  // This shop name does not begin with ZORBITA, so no closed period applies unless a test sets
  // one. A DATE of 8 March 2016 makes 2016 the backup year.
  DateChange() {
    ctx.settings.dateFormat = "dd/mm/yyyy";
    ctx.vars.declarePrivate("DATE", Value(ymd(2016, 3, 8)));
    ctx.vars.declarePrivate("NM_PERS3", Value("TOKO BAYI CERIA"));
    writeCompanyFile("pers.dbf", "company file, first version");
    // Whether the year's copy was there at each wait for a key.
    keys.setBeforeWait([this] {
      atWaits.push_back(screenText());
      copyAtWaits.push_back(sfs::exists("2016/pers.dbf"));
    });
  }
  void writeCompanyFile(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
  }
  // Keeps the date in the field (Enter), answers the question with `answer`.
  Value sysdate(int answer = 'Y') {
    script.type(key::Enter);
    script.type(answer);
    return routines.call(ctx, "SYSDATE", {});
  }
  // The question counts as asked when any captured screen showed Valid?.
  bool asked() const {
    return std::any_of(atWaits.begin(), atWaits.end(),
                       [](const std::string& s) { return s.find("Valid?") != std::string::npos; });
  }
  bool told(const std::string& text) const { return anyShows(atWaits, text); }
  std::vector<bool> copyAtWaits;
};

TEST_F(DateChange, ClosedPeriodOfTheOneShopByNamePrefix) {
  const Date none{};
  struct Case {
    const char* shop;
    Date from, to, date;
    bool refused;
  } cases[] = {
      {"ZORBITA", none, none, ymd(2016, 3, 8), false},
      {"ZORBITA", none, ymd(2016, 6, 30), ymd(2016, 6, 30), true},
      {"ZORBITA", none, ymd(2016, 6, 30), ymd(1990, 1, 1), true},
      {"ZORBITA", none, ymd(2016, 6, 30), ymd(2016, 7, 1), false},
      {"ZORBITA", ymd(2016, 1, 1), none, ymd(2016, 6, 1), false},
      {"ZORBITA", ymd(2016, 1, 1), none, ymd(2015, 6, 1), false},
      {"ZORBITA", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 1, 1), true},
      {"ZORBITA", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 6, 30), true},
      {"ZORBITA", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2015, 12, 31), false},
      {"ZORBITA", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 7, 1), false},
      {"ZORBITA BABY SHOP", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 3, 8), true},
      {"ZORBIT", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 3, 8), false},
      {"zorbita", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 3, 8), false},
      {" ZORBITA", ymd(2016, 1, 1), ymd(2016, 6, 30), ymd(2016, 3, 8), false},
  };
  // A closed period applies only when NM_PERS3 begins with ZORBITA in exactly these letters; a
  // leading blank, lower case or ZORBIT do not match. A date is refused when it lies from BACKUP1
  // to BACKUP2, both ends included. With BACKUP1 empty, every date up to BACKUP2 is refused, even
  // 1990. With BACKUP2 empty, no date is refused.
  for (const auto& c : cases) {
    ctx.vars.assign("NM_PERS3", Value(c.shop));
    ctx.vars.declarePrivate("BACKUP1", Value(c.from));
    ctx.vars.declarePrivate("BACKUP2", Value(c.to));
    ctx.vars.assign("DATE", Value(c.date));
    atWaits.clear();
    script.type(key::Enter);
    // A refused date shows a message that takes one key and skips the question, so the routine
    // returns false. Otherwise Yes gives true. In every case DATE keeps the date from the field.
    script.type(c.refused ? key::Enter : 'Y');  // the message's key, or Yes
    const std::string what = std::string(c.shop) + " " + toDtos(c.date);
    EXPECT_EQ(routines.call(ctx, "SYSDATE", {}), Value(!c.refused)) << what;
    EXPECT_EQ(told("Data sudah di backup.!"), c.refused) << what;
    EXPECT_EQ(asked(), !c.refused) << what;
    EXPECT_EQ(ctx.vars.get("DATE"), Value(c.date)) << what;
    EXPECT_EQ(ctx.vars.get("NO_LYR"), Value(0)) << what;
  }
}

TEST_F(DateChange, OtherShopsNeedNoBackupVariables) {
  // With a shop name other than ZORBITA, the call succeeds and raises no error even though BACKUP1
  // and BACKUP2 do not exist.
  EXPECT_FALSE(ctx.vars.exists("BACKUP1"));
  EXPECT_EQ(sysdate(), Value(true));
  EXPECT_TRUE(errors.seen.empty());
}

TEST_F(DateChange, NewYearMakesFolderAndCopyBeforeTheQuestionAndNoKeepsThem) {
  ctx.vars.declarePrivate("SAVEDATA", Value("old"));
  EXPECT_EQ(sysdate('N'), Value(false));
  // The copy is missing at the date field and present at the question, so it is made between the
  // two. Answering No removes neither the copy nor the folder, and SAVEDATA becomes the year text
  // 2016.
  ASSERT_EQ(copyAtWaits.size(), 2u);  // the date field, the question
  EXPECT_FALSE(copyAtWaits[0]);
  EXPECT_TRUE(copyAtWaits[1]);
  EXPECT_EQ(fileBytes("2016/pers.dbf"), "company file, first version");
  EXPECT_EQ(ctx.vars.get("SAVEDATA"), Value("2016"));
  EXPECT_FALSE(told("gagal"));
  // Later calls of that year copy nothing, even when the file has changed.
  writeCompanyFile("pers.dbf", "company file, second version");
  // The year's copy is made only once. A second call in 2016 keeps the first version, and the
  // folder still holds one file.
  EXPECT_EQ(sysdate(), Value(true));
  EXPECT_EQ(fileBytes("2016/pers.dbf"), "company file, first version");
  EXPECT_EQ(std::distance(sfs::directory_iterator("2016"), sfs::directory_iterator()), 1);
}

TEST_F(DateChange, TypedDateYesShowsItAtRow1Column67) {
  // Eight digits overwrite the field. The typed date's year, 2017, decides which folder gets the
  // copy.
  script.type("01012017");
  script.type('Y');
  EXPECT_EQ(routines.call(ctx, "SYSDATE", {}), Value(true));
  EXPECT_EQ(ctx.vars.get("DATE"), Value(ymd(2017, 1, 1)));
  EXPECT_EQ(screen.rowText(1).substr(67, 10), "01/01/2017");
  // On a colour display the new date is drawn with attribute 0x4F. The colour left current
  // afterwards is gr+/n.
  EXPECT_EQ(screen.at(1, 67).attr, 0x4F) << "bright white on red";
  EXPECT_EQ(screen.color(), "gr+/n");
  EXPECT_EQ(fileBytes("2017/pers.dbf"), "company file, first version");
  EXPECT_EQ(row(atWaits.front(), 12).substr(32, 15), "Change Date...:");
}

TEST_F(DateChange, MonochromeShowsTheDateBlackOnWhite) {
  // On a monochrome display the date is drawn with attribute 0x70. The w/n colour set before the
  // call does not remain; gr+/n does.
  ctx.settings.colorDisplay = false;
  screen.setColor("w/n");
  EXPECT_EQ(sysdate(), Value(true));
  EXPECT_EQ(screen.rowText(1).substr(67, 10), "08/03/2016");
  EXPECT_EQ(screen.at(1, 67).attr, 0x70);
  EXPECT_EQ(screen.color(), "gr+/n");
}

TEST_F(DateChange, FolderWithoutCopyCasesAndEmptyDate) {
  // An existing 2016 folder without a copy still gets one. When only the upper-case PERS.DBF
  // exists, the copy is taken from it and named pers.dbf.
  sfs::create_directory("2016");
  sfs::remove("pers.dbf");
  writeCompanyFile("PERS.DBF", "upper-case company file");
  sysdate();
  EXPECT_EQ(fileBytes("2016/pers.dbf"), "upper-case company file");
  // A copy in another letter case counts as the year's copy.
  sfs::create_directory("2017");
  // 2017/Pers.Dbf counts as the year's copy, so nothing is added and the folder keeps its single
  // entry.
  writeCompanyFile("2017/Pers.Dbf", "old copy");
  ctx.vars.assign("DATE", Value(ymd(2017, 5, 5)));
  sysdate();
  EXPECT_EQ(std::distance(sfs::directory_iterator("2017"), sfs::directory_iterator()), 1);
  // An empty date makes no folder.
  ctx.vars.assign("DATE", Value(Date{}));
  // The directory entries are counted first, to show that an empty date makes no folder. It also
  // sets SAVEDATA to four blanks and shows no failure.
  const auto before = std::distance(sfs::directory_iterator("."), sfs::directory_iterator());
  ctx.vars.declarePrivate("SAVEDATA");
  EXPECT_EQ(sysdate(), Value(true));
  EXPECT_EQ(std::distance(sfs::directory_iterator("."), sfs::directory_iterator()), before);
  EXPECT_EQ(ctx.vars.get("SAVEDATA"), Value("    "));
  EXPECT_FALSE(told("gagal"));
}

TEST_F(DateChange, MissingCompanyFileIsToldAndTheDateChangeGoesOn) {
  // Without pers.dbf the routine shows a message that takes one key and makes no 2016 folder. It
  // still asks the question and accepts the date.
  sfs::remove("pers.dbf");
  script.type(key::Enter);
  script.type(key::Enter);  // the message
  script.type('Y');
  EXPECT_EQ(routines.call(ctx, "SYSDATE", {}), Value(true));
  EXPECT_TRUE(told("pers.dbf tidak ada, backup 2016 gagal.!"));
  EXPECT_FALSE(sfs::exists("2016"));
}

// A copy that fails, as on a full disk (the seam leaves nothing behind then).
struct FailingCopyFs : CountingFileSystem {
  using CountingFileSystem::CountingFileSystem;
  // Makes every copy fail and leave no file behind.
  bool copyToNew(const std::string&, const std::string&) override { return false; }
};

TEST_F(DateChange, AFailedCopyIsToldAndDoesNotStopTheNextBackup) {
  // The folder is made before the copy is tried, so it remains, empty. Once copying works again,
  // the next call fills that folder and shows no message.
  FailingCopyFs failing(realFileSystem());
  ctx.fs = &failing;
  script.type(key::Enter);
  script.type(key::Enter);  // the message
  script.type('Y');
  EXPECT_EQ(routines.call(ctx, "SYSDATE", {}), Value(true));
  EXPECT_TRUE(told("Backup pers.dbf ke folder 2016 gagal.!"));
  EXPECT_TRUE(sfs::is_directory("2016"));
  EXPECT_EQ(std::distance(sfs::directory_iterator("2016"), sfs::directory_iterator()), 0);
  ctx.fs = &fs;
  atWaits.clear();
  sysdate();
  EXPECT_EQ(fileBytes("2016/pers.dbf"), "company file, first version");
  EXPECT_FALSE(told("gagal"));
}

// The demo shop with its tables open, as the date change meets it in a
// program; any workstation may have planted links in the shop's folder.
class DateChangeOnShop : public ShopFixture {
 protected:
  DateChangeOnShop() {
    ctx.settings.dateFormat = "dd/mm/yyyy";
    ctx.vars.declarePrivate("DATE", Value(ymd(2016, 3, 8)));
    ctx.vars.declarePrivate("NM_PERS3", Value("TOKO BAYI CERIA"));
  }
};

TEST_F(DateChangeOnShop, APlantedLinkIsNeverWrittenThroughAndTheDateChangeGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    bool copied, toldFailure;
  } cases[] = {
      {"the fixed temporary name of old, a link to the item master",
       [] {
         sfs::create_directory("2016");
         // A link at pers.dbf.part does not stop the copy. pers.dbf gets the company file's bytes,
         // and the link still points at the master.
         sfs::create_symlink("../MASTPOS.dbf", "2016/pers.dbf.part");
       },
       true, false},
      {"the copy's own name, a link to where a file would be made",
       [] {
         sfs::create_directory("2016");
         // A dangling link sits at the copy's own name. No message is shown, and nothing is
         // created where the link points.
         sfs::create_symlink("../made.dbf", "2016/pers.dbf");
       },
       false, false},
      {"the year folder, a link to another folder",
       [] {
         sfs::create_directory("elsewhere");
         // The year folder is a link to another folder. The backup fails with the message, and
         // nothing is written into elsewhere.
         sfs::create_directory_symlink("elsewhere", "2016");
       },
       false, true},
  };
  // Each case starts with neither 2016 nor elsewhere present. In every case the item master must
  // keep its bytes, nothing may appear at made.dbf, and elsewhere must stay empty. Only a link
  // standing in for the year folder itself makes the backup fail with the message.
  const std::string master = fileBytes("MASTPOS.dbf"), company = fileBytes("pers.dbf");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sfs::remove_all("2016");
    sfs::remove_all("elsewhere");
    c.plant();
    atWaits.clear();
    script.type(key::Enter);
    // The failure message takes one key before the question comes.
    if (c.toldFailure) script.type(key::Enter);  // the message
    script.type('Y');
    EXPECT_EQ(routines.call(ctx, "SYSDATE", {}), Value(true));
    EXPECT_EQ(ctx.vars.get("DATE"), Value(ymd(2016, 3, 8)));
    EXPECT_EQ(anyShows(atWaits, "Backup pers.dbf ke folder 2016 gagal.!"), c.toldFailure);
    EXPECT_EQ(fileBytes("MASTPOS.dbf"), master);
    // symlink_status makes even a dangling link at made.dbf count as existing.
    EXPECT_FALSE(sfs::exists(sfs::symlink_status("made.dbf")));
    if (sfs::exists("elsewhere")) {
      EXPECT_TRUE(sfs::is_empty("elsewhere"));
    }
    if (c.copied) {
      EXPECT_EQ(fileBytes("2016/pers.dbf"), company);
      EXPECT_EQ(sfs::read_symlink("2016/pers.dbf.part"), "../MASTPOS.dbf");
    }
  }
}

}  // namespace
}  // namespace pos::testing
