// Tables the job cannot use: a missing or damaged table goes to the general
// error handling with a clear description and nothing changes; a marked
// table is unmarked by the opening and the job runs as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "batch/kategori_job.h"
#include "expected_codes.h"
#include "kategori_fixture.h"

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
