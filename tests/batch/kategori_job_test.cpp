// The category job end to end on a temp folder: the corner cases of the
// rules and passes, every item of generated shops against a plain
// computation, the screen, and the three ways to run it agreeing.
#include "batch/kategori_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "shop/demo_shop.h"
#include "batch/kategori_dry_run.h"
#include "expected_codes.h"
#include "kategori_fixture.h"

namespace pos::testing {
namespace {

// Adds to the shared fixture a run with both scripted keys and two views of the item codes: the
// M_VEND values the job stored in MASTPOS, and the codes expectedCodes derives from MASTPOS, GROUP
// and PETAKOD without running the job.
class KategoriJob : public KategoriFixture {
 protected:
  // The interactive job with a start key and a final key.
  void runInteractive() {
    // 'x' answers the start prompt and 13 (Enter) the completion line; the job waits for a key
    // exactly twice, as the screen test counts.
    script.type('x');
    script.type(13);
    MAIN(ctx);
  }
  std::vector<std::string> codesNow() { return storedCodes(table("MASTPOS")); }
  std::vector<std::string> plainCodes() {
    return expectedCodes(table("MASTPOS"), table("GROUP"), table("PETAKOD"));
  }
};

// One item as written, the M_VEND it must end with, and the reason printed when the check fails.
struct EdgeCase {
  TestItem item;
  std::string code;  // M_VEND afterwards
  const char* why;
};

TEST_F(KategoriJob, CornerCasesEndWithTheirCodes) {
  // D1 appears twice so that the lower record's name is the one used, as the KAOS KAKI case
  // expects.
  const std::vector<TestGroup> groups = {
      {"G1", "TOPIX"},    {"G2", "SUSU FORMULA"}, {"G3", "baju bayi"},
      {"D1", "KOSMETIK"}, {"D1", "KAOS KAKI"},
  };
  // Barcode 8990000000017 is assigned twice; BISKUIT ROMA expects the lower record's 9030XY, cut
  // to the field's four characters.
  const std::vector<TestAssignment> assignments = {
      {"8990000000017", "9030XY"}, {"8990000000024", "77"}, {"8990000000031", "9012"},
      {"8990000000017", "9031"},   {"12345", "9044"},
  };
  const std::vector<EdgeCase> cases = {
      {{"KAPAS BULAT", "XX", "8991111111111", "ABCD"}, "9999", "group missing, nothing else"},
      {{"KAPAS", "    ", "8991111111111"}, "9999", "blank group"},
      {{"KAPAS", "G3", "8991111111111"}, "9999", "lower-case group name"},
      {{"TOPIX ANAK", "G1", "8991111111128"}, "9006", "group TOPIX begins with TOPI"},
      {{"TOPI BAYI", "G2", "8991111111135"}, "9006", "rule 119 TOPI and a blank"},
      {{"TOPIX BAYI", "G2", "8991111111142"}, "9999", "TOPI then a letter: no rule"},
      {{"JB CREAM 50G", "G2", "8991111111159"}, "9001", "rules 9 and 26"},
      {{"JB BABY OIL", "G2", "8991234500000"}, "9006", "rule 9, then barcode rule 42"},
      {{"MAMAMIA POPOK", "G2", "8991234500000"}, "9002", "barcode rule 42, then rule 46"},
      {{"AQUA", "G2", "1234567800000"}, "9006", "barcode rule only"},
      {{"AQUA", "G2", "12345678000"}, "9999", "barcode too short for 9 to 13"},
      {{"jb cream 50g", "G1", "8991111111166"}, "9006", "lower case: group only"},
      {{"jb cream 50g", "G2", "8991111111173"}, "9999", "lower case: nothing"},
      {{"JAMBU BIJI", "G2", "8991111111180"}, "9015", "rule 96"},
      {{"JAMBU", "G2", "8991111111197"}, "9015", "rule 96 on the field's padding"},
      {{"JAMBUX", "G2", "8991111111203"}, "9999", "JAMBU then a letter"},
      {{"MINYAK CAP LANG", "G2", "8991111111210"}, "9015", "rule 89, not 10"},
      {{"MINYAK CACAP", "G2", "8991111111227"}, "9001", "rule 10"},
      {{"KERKHOF WAFER", "G2", "8991111111234"}, "9009", "rule 150"},
      {{"IGCO TEA", "G2", "8991111111241"}, "9015", "letter O"},
      {{"IGC0 KOPI", "G2", "8991111111258"}, "9015", "digit zero"},
      {{"IGCX", "G2", "8991111111265"}, "9999", "neither"},
      {{"BISKUIT ROMA", "G2", "8990000000017"}, "9030", "repeated barcode: lower record, cut"},
      {{"GULA", "G2", "8990000000024"}, "77  ", "short KODE padded"},
      {{"SABUN BAYI", "G1", "8990000000031"}, "9008", "group, assignment, then rule 122"},
      {{"HANDUK", "G1", "8990000000031"}, "9012", "group, then assignment"},
      {{"PIGEON BOTOL", "G2", "8990000000031"}, "9006", "assignment, then rule 44"},
      {{"TISU", "G2", "12345"}, "9044", "short barcode assigned"},
      {{"KAOS KAKI", "D1", "8991111111272"}, "9999", "repeated group code: lower record"},
      {{"DOT LAMA", "G2", "8991111111289", "9999", true}, "9006", "deleted item recoded"},
      {{" JB CREAM", "G2", "8991111111296"}, "9999", "leading blank"},
      {{"SHAMPOO ANAK", "G2", "8991111111302"}, "9001", "rules 14 and 15"},
      {{"TEH BOTOL", "G2", "8991111111319"}, "9009", "rules 124 and 141"},
  };
  // Items are written in the order of cases, so cases[i] is record i+1 and lines up with codes[i]
  // and plain[i].
  std::vector<TestItem> items;
  for (const auto& c : cases) items.push_back(c.item);
  writeShop(items, groups, assignments);

  runInteractive();

  const auto codes = codesNow();
  const auto plain = plainCodes();
  // Checked before the loop indexes codes, plain and cases by the same i.
  ASSERT_EQ(codes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case is checked against the job and against the plain computation, so the expected code
    // in the table is tested as well as the job.
    EXPECT_EQ(codes[i], cases[i].code) << cases[i].item.nama << ": " << cases[i].why;
    EXPECT_EQ(plain[i], cases[i].code) << "plain computation, " << cases[i].item.nama;
  }
  // Index 29 is DOT LAMA, the item written deleted: the job gives it a new code but leaves it
  // deleted.
  EXPECT_TRUE(table("MASTPOS").deleted(29));
  EXPECT_TRUE(errors.seen.empty());
}

TEST_F(KategoriJob, EveryDemoItemGetsThePlainComputationsCode) {
  // -1 asks writeDemoShop for its default size, which is why the size check uses
  // kDefaultDemoItems; tables still open from the previous round are closed before the files are
  // written again.
  for (long items : {-1L, 3000L}) {
    SCOPED_TRACE(items);
    ws.closeAll();
    writeDemoShop(realFileSystem(), ".", items, 5);
    runInteractive();
    const auto codes = codesNow();
    const auto plain = plainCodes();
    ASSERT_EQ(codes.size(), size_t(items < 0 ? kDefaultDemoItems : items));
    for (size_t i = 0; i < codes.size(); ++i)
      ASSERT_EQ(codes[i], plain[i])
          << "record " << i + 1 << " " << table("MASTPOS").get(i, "M_NAMA");
  }
}

TEST_F(KategoriJob, ScreenShowsThePromptWithItsKeyThenOnlyTheCompletionLine) {
  writeDemoShop(realFileSystem(), ".", 20, 1);
  std::vector<std::string> atWaits;
  keys.setBeforeWait([&] {
    std::string s;
    // The rows are joined end to end, 80 characters each, so offset 80 in the joined text is row
    // 1, column 0.
    for (int r = 0; r < Screen::kRows; ++r) s += screen.rowText(r);
    atWaits.push_back(s);
  });
  runInteractive();

  ASSERT_EQ(atWaits.size(), 2u);
  // At the first wait the 28-character prompt stands alone on row 1, before any key has been
  // typed.
  EXPECT_EQ(atWaits[0].substr(80, 28), "Press any key to continue...");
  // Afterwards the typed 'x' is echoed right after the prompt, in column 28.
  EXPECT_EQ(screenAt(1, 0, 29), "Press any key to continue...x");
  // The completion line runs from column 10 for 32 characters and ends at column 42, the point
  // from which the check below requires blanks.
  EXPECT_EQ(screenAt(10, 10, 32), "Ganti kategori selesai..!, enter");
  for (int r = 0; r < Screen::kRows; ++r) {
    if (r == 1 || r == 10) continue;
    EXPECT_EQ(screenRow(r), std::string(80, ' ')) << "row " << r;
  }
  EXPECT_EQ(screenRow(10).find_first_not_of(' ', 42), std::string::npos);
  EXPECT_EQ(screenRow(1).find_first_not_of(' ', 29), std::string::npos);
  EXPECT_EQ(script.pending(), 0u);
  // The job leaves console output on, the shared open mode and NO_LYR at 0.
  EXPECT_TRUE(ctx.settings.consoleOutput);
  EXPECT_EQ(ctx.settings.defaultOpenMode, OpenMode::Shared);
  EXPECT_EQ(ctx.vars.get("NO_LYR"), Value(0));
}

TEST_F(KategoriJob, EmptyItemMasterStillCompletesAndWaits) {
  // With no items at all, the job must still show the completion line, take its final key and
  // create B.ntx.
  writeShop({}, {{"G1", "TOPI"}}, {{"8990000000017", "9030"}});
  runInteractive();
  EXPECT_EQ(screenAt(10, 10, 32), "Ganti kategori selesai..!, enter");
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists("B.ntx"));
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderBytes(const std::string& d) {
  // Maps each file name to its full contents; comparing two such maps proves that no file was
  // added, removed or changed.
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(d))
    out[e.path().filename().string()] = fileBytes(e.path().string());
  return out;
}

TEST_F(KategoriJob, DryRunAndUnattendedAgreeWithTheInteractiveJob) {
  // Three identical shops, one folder each, so that each way of running sees none of the others'
  // writes.
  for (const char* sub : {"interactive", "unattended", "dry"})
    writeDemoShop(realFileSystem(), sub, 1500, 3);

  // The later changes of folder are relative to this one, hence "../unattended" and "../dry".
  std::filesystem::current_path("interactive");
  runInteractive();
  ws.closeAll();
  const auto interactive = codesNow();

  std::filesystem::current_path("../unattended");
  const auto outcome = runKategori(ctx, {.unattended = true});  // no key is scripted
  ws.closeAll();
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(codesNow(), interactive);
  std::map<std::string, long> counted;
  // Tally of the interactive codes; both the unattended run and the dry run must report the same
  // counts.
  for (const auto& c : interactive) ++counted[c];
  EXPECT_EQ(outcome.codeCounts, counted);

  std::filesystem::current_path("../dry");
  const auto before = folderBytes(".");
  // Cleared so that only the dry run's own file calls are checked for writes and locks.
  fs.calls.clear();
  std::vector<std::string> predicted(interactive.size());
  std::vector<std::string> reasons(interactive.size());
  DryRunListener listener;
  listener.item = [&](const CategoryOutcome& o) {
    // recno counts from 1; at() throws if the listener reports a record number outside the table.
    predicted.at(o.recno - 1) = o.newCode;
    reasons.at(o.recno - 1) = o.decidedBy;
  };
  const auto dry = kategoriDryRun(ctx, listener);
  ws.closeAll();
  ASSERT_TRUE(dry.completed);
  EXPECT_EQ(predicted, interactive);
  EXPECT_EQ(dry.codeCounts, counted);
  EXPECT_EQ(folderBytes("."), before);  // no byte changed, no index B made
  for (const auto& c : fs.calls) {
    EXPECT_NE(c.op, "write") << c.path;
    EXPECT_FALSE(c.op == "lock" && c.offset > 1'000'000'000 && c.offset < 3'000'000'000)
        << "record lock in " << c.path;
  }
  const auto items = table("MASTPOS");
  std::map<std::string, std::string> reasonOf;
  for (size_t i = 0; i < items.records.size(); ++i) reasonOf[items.get(i, "M_NAMA")] = reasons[i];
  // Stored names carry trailing blanks to 30 characters, so the lookup pads the same way; "INDOMIE
  // GORENG" gets 16 blanks. A misspelt name finds an empty reason and fails.
  auto reason = [&](std::string name) { return reasonOf[name.append(30 - name.size(), ' ')]; };
  EXPECT_EQ(reason("BONEKA BERUANG 30CM"), "rule 1 (\"BONEKA\")");
  EXPECT_EQ(reason("JB BABY SHAMPOO 200ML"), "rule 42 (M_URT 9-13 \"00000\")");
  EXPECT_EQ(reason("SINGLET BAYI 3PCS"), "group prefix");
  EXPECT_EQ(reason("HANDUK MANDI BAYI"), "assignment");
  EXPECT_EQ(reason("INDOMIE GORENG"), "default");
  // Back to the folder the test started in.
  std::filesystem::current_path("..");
}

}  // namespace
}  // namespace pos::testing
