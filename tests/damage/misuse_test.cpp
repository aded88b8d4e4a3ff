// dbftool used the wrong way round: an index named like a table, an index
// over another table's index, a demo shop over a real one, an option taken
// for a name. Each is refused and leaves every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/os/file_system.h"
#include "platform/table/lock_layout.h"
#include "program_run.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::runProgram;

std::map<std::string, std::string> folderBytes(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return out;
}

class DbftoolMisuse : public ::testing::Test {
 protected:
  // Each test gets a new pid-named root holding a 120-item demo shop in its "shop" subfolder.
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("posmisuse-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    shop_ = (root_ / "shop").string();
    ASSERT_EQ(runProgram(root_.string(), {"dbftool", "demo", "shop", "--items", "120"}).status, 0);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  std::string shop_;
};

TEST_F(DbftoolMisuse, RefusedAndNothingChanges) {
  // Every refusal must give status 2, a usage failure; only --help gives 0.
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int status;
  } cases[] = {
      {"index written over the table", {"dbftool", "index", "MASTPOS", "M_KODE", "MASTPOS.dbf"}, 2},
      {"the same in another letter case", {"dbftool", "index", "mastpos", "M_KODE", "mastpos.DBF"}, 2},
      {"another table's index", {"dbftool", "index", "GROUP", "G_KODE", "MASTPOS1"}, 2},
      {"an index over a file that is a table", {"dbftool", "index", "GROUP", "G_KODE", "PETAKOD.dbf"}, 2},
      {"an index over a table named as an index",
       {"dbftool", "index", "GROUP", "G_KODE", "COPY"},
       2},
      {"demo over a shop", {"dbftool", "demo", "."}, 2},
      {"an unknown option", {"dbftool", "dump", "MASTPOS", "-x"}, 2},
      {"an option where a folder goes", {"dbftool", "demo", "-x"}, 2},
      {"help for demo", {"dbftool", "demo", "--help"}, 0},
  };
  // COPY.ntx holds a table's bytes under an index's name; it is the target of the "named as an
  // index" case.
  fs::copy_file(fs::path(shop_) / "PETAKOD.dbf", fs::path(shop_) / "COPY.ntx");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A snapshot is taken before each case, so each case is judged on its own.
    const auto before = folderBytes(shop_);
    auto r = runProgram(shop_, c.argv);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(folderBytes(shop_) == before);
  }
  // No folder was made from an option.
  EXPECT_FALSE(fs::exists(fs::path(shop_) / "--help"));
  EXPECT_FALSE(fs::exists(fs::path(shop_) / "-x"));
}

TEST_F(DbftoolMisuse, ForceReplacesAnIndexOnAnotherKey) {
  // Without --force, writing MASTPOS1 on another key is refused; with it, the index is rebuilt on
  // M_NAMA and must then pass check.
  auto r = runProgram(shop_, {"dbftool", "index", "MASTPOS", "M_NAMA", "MASTPOS1", "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(runProgram(shop_, {"dbftool", "check", "MASTPOS", "MASTPOS1"}).status, 0);
  // The same key in another spelling needs nothing.
  EXPECT_EQ(runProgram(shop_, {"dbftool", "index", "MASTPOS", "m_nama", "MASTPOS1"}).status, 0);
}

TEST_F(DbftoolMisuse, NothingIsWrittenIntoATableHeldExclusively) {
  {
    // Another program holds MASTPOS exclusively (our open-mode lock).
    auto held = realFileSystem().open(shop_ + "/MASTPOS.dbf", OpenAccess::ReadWrite);
    // The lock range comes from lock_layout, and the test cannot proceed unless the exclusive lock
    // is taken.
    ASSERT_TRUE(held->tryLock(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Exclusive));
    const auto before = folderBytes(shop_);
    // Runs from root_, so "shop" names the folder whose table is held.
    auto r = runProgram(root_.string(), {"dbftool", "demo", "shop", "--force"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("MASTPOS.dbf"), std::string::npos) << r.err;
    EXPECT_TRUE(folderBytes(shop_) == before);
    // Nor is its first byte marked meanwhile.
    auto mark = runProgram(shop_, {"dbftool", "mark", "MASTPOS"});
    EXPECT_NE(mark.status, 0);
    EXPECT_TRUE(folderBytes(shop_) == before);
  }
  // After the block, held is out of scope; demo --force is then expected to succeed, and the new
  // MASTPOS1 must pass check.
  auto r = runProgram(root_.string(), {"dbftool", "demo", "shop", "--force", "--items", "50"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto info = runProgram(shop_, {"dbftool", "check", "MASTPOS", "MASTPOS1"});
  EXPECT_EQ(info.status, 0) << info.err;
}

}  // namespace
}  // namespace pos
