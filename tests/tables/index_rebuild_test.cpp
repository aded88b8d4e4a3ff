/*
 * Exercises CREA_NTX, which rebuilds a table's NTX index, using the toolkit fixture's scripted
 * keyboard, clock and screen. Each test types the key that will dismiss the message box before the
 * call. It then checks the screens captured in atWaits at each key wait, that the screen is
 * restored, the table's first byte, the work area and, on success, the entries in the written
 * index.
 */
#include "tables/index_rebuild.h"

#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

class IndexRebuildTest : public ToolkitFixture {};

TEST_F(IndexRebuildTest, MissingTableShowsOnlyTheNotFoundBox) {
  const std::string before = screen.saveAll();
  script.type(key::Enter);
  EXPECT_EQ(CREA_NTX(ctx, "GROUP", "G_KODE", "GROUP"), "");
  ASSERT_EQ(atWaits.size(), 1u);
  EXPECT_NE(row(atWaits[0], 22).find("File GROUP.dbf not found ..."), std::string::npos);
  // On success this row carries the indexing title, so a blank row shows no frame was drawn before
  // the not-found box.
  EXPECT_EQ(row(atWaits[0], 14), std::string(80, ' '));  // no indexing frame
  EXPECT_EQ(screen.saveAll(), before);
  EXPECT_FALSE(fs.exists("GROUP.ntx"));
}

TEST_F(IndexRebuildTest, TableInUseElsewhereGivesUpAfterFiveAttemptsUnmarked) {
  makeTable("ITEMS", {"B002", "A001"});
  setFirstByte("ITEMS.dbf", 0x1A);
  // Another workstation has the table open shared: it does not stop the
  // unmarking, but it refuses the exclusive open.
  auto other = realFileSystem().open("ITEMS.dbf", OpenAccess::ReadWrite);
  ASSERT_TRUE(other->tryLock(locks::kOpenModeOffset, 1, LockKind::Shared));
  const int64_t t0 = clock.nowUs();
  // The key is timed past the five roughly one-second attempts; a key arriving during a lock wait
  // would cut that wait short.
  script.type(key::Enter, t0 + 6'000'000);  // after the five attempts, for the message box
  CREA_NTX(ctx, "ITEMS", "CODE", "ITEMS");
  EXPECT_GE(clock.nowUs() - t0, 5'000'000);
  ASSERT_FALSE(atWaits.empty());
  EXPECT_NE(row(atWaits.back(), 22).find("File ITEMS.dbf in used, please retry later"),
            std::string::npos);
  // The unmarking happens even though the exclusive open then fails, so the table is left at 0x03.
  EXPECT_EQ(firstByte("ITEMS.dbf"), 0x03);
  EXPECT_FALSE(ws.used());
  EXPECT_TRUE(ws.netErr());
}

TEST_F(IndexRebuildTest, SuccessfulRebuildShowsTheFrameBehindTheEndBoxAndMarksTheTable) {
  makeTable("ITEMS", {"B002", "A001", "B002"});
  makeTable("OTHER", {"X"});
  setFirstByte("ITEMS.dbf", 0x1A);
  // OTHER is open in the current area so the test can show that the rebuild's own open replaces
  // it.
  ws.use("OTHER");
  const std::string before = screen.saveAll();
  unsigned char markWhileShown = 0;
  keys.setBeforeWait([&] {
    atWaits.push_back(screenText());
    // Read while the end box is up: the table must already be back at 0x1A before the box is
    // shown.
    markWhileShown = firstByte("ITEMS.dbf");
  });
  script.type(key::Enter);
  CREA_NTX(ctx, "ITEMS", "CODE", "items");
  ASSERT_EQ(atWaits.size(), 1u);
  const std::string& shown = atWaits[0];
  EXPECT_EQ(row(shown, 13).substr(6, 70), "\xD5" + std::string(68, '\xCD') + "\xB8");
  EXPECT_EQ(row(shown, 14).substr(23, 35), " *** Indexing File : ITEMS.dbf *** ");
  EXPECT_NE(row(shown, 22).find("End Of Indexing"), std::string::npos);
  EXPECT_EQ(markWhileShown, 0x1A);
  EXPECT_EQ(screen.saveAll(), before);
  EXPECT_FALSE(ws.used());  // the table it held was closed by the open
  EXPECT_EQ(firstByte("ITEMS.dbf"), 0x1A);

  auto idx = NtxIndex::open(realFileSystem().open("items.ntx", OpenAccess::Read));
  std::vector<std::pair<std::string, uint32_t>> got;
  for (const auto& e : idx->all()) got.emplace_back(e.key, e.recno);
  // Entries sort by key, and equal keys keep record order: A001 is record 2, and the two B002
  // records are 1 and 3.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, uint32_t>>{
                     {"A001", 2}, {"B002", 1}, {"B002", 3}}));
  EXPECT_EQ(idx->expression(), "CODE");
}

}  // namespace
}  // namespace pos::testing
