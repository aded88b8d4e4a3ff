// The trail of changes made by hand: made when missing, never over a file
// at its name, read back in the order written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shop/change_trail.h"
#include "support/toolkit_fixture.h"

namespace pos::testing {
namespace {

namespace fsys = std::filesystem;

class ChangeTrailTest : public ToolkitFixture {
 protected:
  static std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder other than the trail's own.
  std::vector<std::string> others() const {
    std::vector<std::string> out;
    for (const auto& e : fsys::directory_iterator(dir))
      if (e.path().filename() != "HRGLOG.dbf") out.push_back(e.path().filename().string());
    return out;
  }
  void append(Table& t, const TrailEntry& e) {
    auto lock = t.append(std::chrono::milliseconds(100));
    ASSERT_TRUE(lock) << lock.status().message();
    ASSERT_TRUE(writeTrailEntry(t, e));
  }
};

TEST_F(ChangeTrailTest, MadeWhenMissingAndReadBackInOrder) {
  {
    auto t = openChangeTrail(ctx, kPriceTrail);
    ASSERT_TRUE(t) << t.status().message();
    append(*t, {Date::fromYmd(2026, 12, 13), "09:15:02", "12345678", 1500, 1750, "kasir1"});
    append(*t, {Date::fromYmd(2026, 12, 14), "17:40:00", "87654321", 20000, 0, "gudang"});
  }
  EXPECT_TRUE(others().empty()) << others().front();  // nothing left of its making
  auto read = readChangeTrail(ctx, kPriceTrail);
  ASSERT_TRUE(read) << read.status().message();
  ASSERT_EQ(read->size(), 2u);
  const TrailEntry& a = (*read)[0];
  const TrailEntry& b = (*read)[1];
  EXPECT_EQ(a.date, Date::fromYmd(2026, 12, 13));
  EXPECT_EQ(a.time + a.code + a.console, "09:15:0212345678kasir1");
  EXPECT_EQ(a.before, 1500);
  EXPECT_EQ(a.after, 1750);
  EXPECT_EQ(b.code + b.console, "87654321gudang");
  EXPECT_EQ(b.after, 0);
  EXPECT_TRUE(readChangeTrail(ctx, kStockTrail)->empty());  // none there: nothing
}

TEST_F(ChangeTrailTest, AFileAtItsNameIsNeverReplacedNorALinkFollowed) {
  // Another table at the name in other letters: used as it is, not made anew.
  makeTable("hrglog", {"A1"});
  const std::string before = bytesOf("hrglog.dbf");
  auto t = openChangeTrail(ctx, kPriceTrail);
  ASSERT_FALSE(t);  // its fields are no trail's
  EXPECT_NE(t.status().message().find("no trail of changes"), std::string::npos) << t.status().message();
  EXPECT_EQ(bytesOf("hrglog.dbf"), before);
  fsys::remove("hrglog.dbf");
  // A link at the name that leads nowhere: nothing is made through it.
  fsys::create_symlink(dir + "/elsewhere.dbf", "HRGLOG.dbf");
  EXPECT_FALSE(openChangeTrail(ctx, kPriceTrail));
  EXPECT_FALSE(fsys::exists(dir + "/elsewhere.dbf"));
  EXPECT_TRUE(fsys::is_symlink("HRGLOG.dbf"));
}

}  // namespace
}  // namespace pos::testing
