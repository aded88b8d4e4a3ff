// Tables the job cannot use: a missing or damaged table goes to the general
// error handling with a clear description and nothing changes; a marked
// table is unmarked by the opening and the job runs as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>

#include "batch/kategori_job.h"
#include "expected_codes.h"
#include "kategori_fixture.h"
#include "platform/table/dbf/dbf_header.h"

namespace pos::testing {
namespace {

void setByte(const std::string& file, uint64_t at, unsigned char b) {
  auto f = realFileSystem().open(file, OpenAccess::ReadWrite);
  f->writeAt(at, &b, 1);
}

struct Trouble {
  const char* what;
  std::function<void()> make;
  const char* errorMentions;  // nullptr: the job runs normally
};

class KategoriTrouble : public KategoriFixture {};

TEST_F(KategoriTrouble, MissingAndDamagedTablesGoToTheErrorHandlerMarkedOnesOpen) {
  const std::vector<Trouble> cases = {
      {"PETAKOD missing", [] { std::filesystem::remove("PETAKOD.dbf"); }, "PETAKOD"},
      {"MASTPOS header cut short", [] { std::filesystem::resize_file("MASTPOS.dbf", 20); },
       "MASTPOS"},
      {"MASTPOS version byte unknown", [] { setByte("MASTPOS.dbf", 0, 0x30); }, "MASTPOS"},
      {"MASTPOS marked", [] { setByte("MASTPOS.dbf", 0, 0x1A); }, nullptr},
      {"GROUP marked the other way", [] { setByte("GROUP.dbf", 0, 0x04); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ws.closeAll();
    errors.seen.clear();
    writeShop({{"TOPI BAYI", "G1", "8991111111128", "ABCD"}, {"KAPAS", "G1", "1", "ABCD"}},
              {{"G1", "SUSU"}}, {{"1", "9030"}});
    c.make();
    const std::string before = fileBytes("MASTPOS.dbf");
    script.type('x');
    script.type(13);
    if (c.errorMentions) {
      EXPECT_THROW(MAIN(ctx), RtError);
      ASSERT_EQ(errors.seen.size(), 1u);
      EXPECT_NE(errors.seen[0].description.find(c.errorMentions), std::string::npos)
          << errors.seen[0].description;
      EXPECT_EQ(fileBytes("MASTPOS.dbf"), before);
      while (script.pending()) script.read(0);
    } else {
      MAIN(ctx);
      EXPECT_TRUE(errors.seen.empty());
      ws.closeAll();
      const auto bytes = fileBytes("MASTPOS.dbf");
      EXPECT_EQ(bytes[0], '\x03');
      const RawTable t = parseRawTable(bytes);
      EXPECT_EQ(t.get(0, "M_VEND"), "9006");
      EXPECT_EQ(t.get(1, "M_VEND"), "9030");
    }
  }
}

}  // namespace
}  // namespace pos::testing

namespace pos::testing {
namespace {

// The structure check runs before the first write: a damaged MASTPOS1 or
// GROUP index stops the job with every item as it was.
TEST_F(KategoriTrouble, DamagedIndexesStopTheJobBeforeItsFirstWrite) {
  for (const char* ntx : {"MASTPOS1.ntx", "GROUP.ntx"}) {
    SCOPED_TRACE(ntx);
    ws.closeAll();
    errors.seen.clear();
    writeShop({{"TOPI BAYI", "G1", "8991111111128", "ABCD"}, {"KAPAS", "G1", "1", "ABCD"}},
              {{"G1", "SUSU"}}, {{"1", "9030"}});
    // The root's first entry points far beyond the table.
    auto f = realFileSystem().open(ntx, OpenAccess::ReadWrite);
    unsigned char head[8], slot[2];
    f->readAt(0, head, sizeof head);
    const uint32_t root = readU32(head + 4);
    f->readAt(root + 2, slot, 2);
    unsigned char recno[4];
    writeU32(recno, 777777);
    f->writeAt(root + readU16(slot) + 4, recno, 4);
    const std::string before = fileBytes("MASTPOS.dbf");
    script.type('x');
    EXPECT_THROW(MAIN(ctx), RtError);
    ASSERT_EQ(errors.seen.size(), 1u);
    EXPECT_EQ(errors.seen[0].description.rfind("Index file damaged: " + std::string(ntx), 0), 0u)
        << errors.seen[0].description;
    EXPECT_NE(errors.seen[0].description.find("entry for record 777777 beyond the table"),
              std::string::npos)
        << errors.seen[0].description;
    EXPECT_EQ(fileBytes("MASTPOS.dbf"), before);
    while (script.pending()) script.read(0);
  }
}

// Trouble that still turns up during the pass says what the job leaves.
TEST_F(KategoriTrouble, AnErrorDuringThePassSaysHowManyItemsWereChanged) {
  writeShop({{"A", "G1", "1", "ABCD"}, {"B", "G1", "2", "ABCD"}, {"C", "G1", "3", "ABCD"},
             {"D", "G1", "4", "ABCD"}, {"E", "G1", "5", "ABCD"}},
            {{"G1", "SUSU"}}, {});
  int writes = 0;
  fs.beforeChange = [&](const FsCall& c) {
    if (c.op == "write" && c.path.ends_with("MASTPOS.dbf") && ++writes == 3)
      throw RtError("Write error on MASTPOS.dbf: No space left on device", "write", "MASTPOS.dbf");
  };
  script.type('x');
  EXPECT_THROW(MAIN(ctx), RtError);
  fs.beforeChange = nullptr;
  ASSERT_EQ(errors.seen.size(), 1u);
  const std::string& d = errors.seen[0].description;
  // The open clears the table's mark; then one write an item: item 1 has
  // its new code when item 2's write fails (it may have gone through).
  EXPECT_NE(d.find("No space left on device\n2 items were given their new code before the stop"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("run kategori again"), std::string::npos) << d;
}

// So does damage to an index the walk meets after the structure check: a
// MASTPOS1 cut down to its header (its update counter moved on, as a writer
// would) once the first writes have begun. The job holds no index lock
// between its reads here, so the next read meets the damage.
TEST_F(KategoriTrouble, AnIndexDamagedDuringThePassGoesToTheErrorHandler) {
  writeShop({{"A", "G1", "1", "ABCD"}, {"B", "G1", "2", "ABCD"}, {"C", "G1", "3", "ABCD"}},
            {{"G1", "SUSU"}}, {});
  ws.indexReadHolds().setTimes({}, {});
  bool damaged = false;
  fs.beforeChange = [&](const FsCall& c) {
    // A record's write, not the opening's rewrite of the first byte.
    if (damaged || c.op != "write" || !c.path.ends_with("MASTPOS.dbf") || c.offset == 0) return;
    damaged = true;
    auto f = realFileSystem().open("MASTPOS1.ntx", OpenAccess::ReadWrite);
    unsigned char counter[2];
    f->readAt(2, counter, 2);
    ++counter[0];
    f->writeAt(2, counter, 2);
    f->truncate(1024);
  };
  script.type('x');
  EXPECT_THROW(MAIN(ctx), RtError);
  fs.beforeChange = nullptr;
  ASSERT_TRUE(damaged);
  ASSERT_EQ(errors.seen.size(), 1u);
  const std::string& d = errors.seen[0].description;
  EXPECT_EQ(d.rfind("Index file damaged: MASTPOS1.ntx", 0), 0u) << d;
  EXPECT_NE(d.find("items were given their new code before the stop"), std::string::npos) << d;
}

}  // namespace
}  // namespace pos::testing

namespace pos::testing {
namespace {

// Whatever is answered at the alerts, a table the job cannot use ends it
// with that error and no item touched: an answer of Default is no success
// and never a crash. A field the job needs that a table lacks, or holds as
// another kind, is found before the first write.
TEST_F(KategoriTrouble, ErrorsAnsweredDefaultEndTheJobWithTheErrorAndNoItemTouched) {
  auto zeroHeader = [](const char* file) {
    auto f = realFileSystem().open(file, OpenAccess::ReadWrite);
    const std::string zeros(32, '\0');
    f->writeAt(0, zeros.data(), zeros.size());
  };
  auto renameField = [](const char* file, const char* from, const char* to) {
    std::string bytes = fileBytes(file);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    std::copy(to, to + std::strlen(to), bytes.begin() + long(at));
    auto f = realFileSystem().open(file, OpenAccess::ReadWrite);
    f->writeAt(0, bytes.data(), bytes.size());
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* named;  // in the error that ended the job
    bool defaulted;     // the alert offered Default (else the test's handler quits)
  };
  const std::vector<Case> cases = {
      {"PETAKOD missing", [] { std::filesystem::remove("PETAKOD.dbf"); }, "PETAKOD", true},
      {"GROUP missing", [] { std::filesystem::remove("GROUP.dbf"); }, "GROUP", true},
      {"GROUP an empty file", [] { std::filesystem::resize_file("GROUP.dbf", 0); }, "GROUP", true},
      {"GROUP's header zeroed", [&] { zeroHeader("GROUP.dbf"); }, "GROUP", true},
      {"GROUP a folder",
       [] {
         std::filesystem::remove("GROUP.dbf");
         std::filesystem::create_directory("GROUP.dbf");
       },
       "GROUP", true},
      {"MASTPOS1 missing", [] { std::filesystem::remove("MASTPOS1.ntx"); }, "MASTPOS1", true},
      {"KODE renamed", [&] { renameField("PETAKOD.dbf", "KODE", "KODX"); }, "KODE", false},
      {"G_NAMA renamed", [&] { renameField("GROUP.dbf", "G_NAMA", "G_NAMX"); }, "G_NAMA", false},
      {"M_VEND a number",
       [&] {
         std::string bytes = fileBytes("MASTPOS.dbf");
         bytes[bytes.find("M_VEND") + 11] = 'N';
         auto f = realFileSystem().open("MASTPOS.dbf", OpenAccess::ReadWrite);
         f->writeAt(0, bytes.data(), bytes.size());
       },
       "M_VEND", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ws.closeAll();
    errors.seen.clear();
    errors.takeDefault = true;
    if (std::filesystem::is_directory("GROUP.dbf")) std::filesystem::remove("GROUP.dbf");
    writeShop({{"TOPI BAYI", "G1", "8991111111128", "ABCD"}, {"KAPAS", "G1", "1", "ABCD"}},
              {{"G1", "SUSU"}}, {{"1", "9030"}});
    c.make();
    const std::string before = fileBytes("MASTPOS.dbf");
    script.type('x');
    script.type(13);
    if (c.defaulted) {
      const KategoriOutcome out = runKategori(ctx, {});
      EXPECT_FALSE(out.completed);
      ASSERT_TRUE(out.failure.has_value());
      EXPECT_NE(out.failure->description.find(c.named), std::string::npos)
          << out.failure->description;
      EXPECT_NE(screenAt(10, 10, 8), "Ganti ka");
    } else {
      EXPECT_THROW(runKategori(ctx, {}), RtError);
      ASSERT_FALSE(errors.seen.empty());
      EXPECT_NE(errors.seen[0].description.find(c.named), std::string::npos)
          << errors.seen[0].description;
    }
    ws.closeAll();
    // Not a byte of the items changed, the mark's byte aside.
    std::string after = fileBytes("MASTPOS.dbf");
    EXPECT_EQ(after.substr(1), before.substr(1));
    while (script.pending()) script.read(0);
  }
}

}  // namespace
}  // namespace pos::testing
