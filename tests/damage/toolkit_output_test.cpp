// toolkit's output (--printer, the printer named by PRNT, --wav) aimed at a
// shop's files: a table, an index, a table the run has open, a planted link.
// Each is refused naming the file, status 1, and every file stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "program_run.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::runProgram;

// Every file under `dir` with its bytes; links by where they point.
std::map<std::string, std::string> treeBytes(const fs::path& dir) {
  // Recurses from dir. Links are recorded as "-> target" without following them, so retargeting
  // one counts as a change; folders add no entry.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      out[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      out[name] = {std::istreambuf_iterator<char>(in), {}};
    }
  }
  return out;
}

class ToolkitOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("posoutput-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_EQ(runProgram(root_.string(), {"dbftool", "demo", "shop", "--items", "120"}).status, 0);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(ToolkitOutput, NeverOverATableAnIndexAnOpenTableOrThroughALink) {
  const fs::path shop = root_ / "shop";
  // Copies table and index bytes outside the shop under plain names, so refusal cannot depend on a
  // file's name or folder.
  fs::copy_file(shop / "MASTPOS.dbf", root_ / "items.txt");
  fs::copy_file(shop / "MASTPOS2.ntx", root_ / "index.bin");
  // A hard link gives MASTPOS.dbf's data a second name inside the shop.
  fs::create_hard_link(shop / "MASTPOS.dbf", shop / "held.prn");
  // A relative link that resolves inside the shop to GROUP.dbf.
  fs::create_symlink("GROUP.dbf", shop / "planted.prn");
  // Each argv is appended after "toolkit call", and `named` must appear in stderr.
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    const char* named;  // what the message must name
  } cases[] = {
      {"--printer on the item master",
       {"--shop", "shop", "--printer", "shop/MASTPOS.dbf", "TK_PRINT", "1", "1", "x"},
       "MASTPOS.dbf"},
      {"--printer on a table under another name",
       {"--printer", "items.txt", "TK_PRINT", "1", "1", "x"},
       "items.txt"},
      {"--printer on the open item master under a second name",
       {"--shop", "shop", "--printer", "shop/held.prn", "TK_PRINT", "1", "1", "x"},
       "held.prn"},
      {"--printer through a planted link to a table",
       {"--printer", "shop/planted.prn", "TK_PRINT", "1", "1", "x"},
       "planted.prn"},
      {"--wav on an index", {"--wav", "shop/MASTPOS1.ntx", "BELL"}, "MASTPOS1.ntx"},
      {"--wav on an index under another name", {"--wav", "index.bin", "BELL"}, "index.bin"},
      {"the printer PRNT names, an index of the shop",
       {"--shop", "shop", "--set", "PRNT=mastpos4.NTX", "EJEK"},
       "mastpos4.NTX"},
      {"PRNT holding a number", {"--set", "PRNT=5", "EJEK"}, "printer 5:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = treeBytes(root_);
    std::vector<std::string> argv = {"toolkit", "call"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    // Runs from root_, so paths like shop/MASTPOS.dbf and items.txt resolve from there.
    auto r = runProgram(root_.string(), argv);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    // The whole tree, including link targets, must match the snapshot taken before this case.
    EXPECT_TRUE(treeBytes(root_) == before);
  }
}

TEST_F(ToolkitOutput, AForgottenValueNeverTakesTheNextOption) {
  const auto before = treeBytes(root_);
  // --wav is followed directly by --keys, which must not be taken as its file name; status 2 is
  // expected.
  auto r = runProgram(root_.string(), {"toolkit", "call", "--wav", "--keys", "x", "BELL"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("--wav needs a value"), std::string::npos) << r.err;
  EXPECT_TRUE(treeBytes(root_) == before);
}

TEST_F(ToolkitOutput, RelativeOutputNamesAreTakenFromTheStartFolder) {
  // Even with --shop shop, the relative names out.prn and tones.wav must land in root_, the folder
  // the program started in.
  auto r = runProgram(root_.string(), {"toolkit", "call", "--shop", "shop", "--printer", "out.prn",
                                       "--wav", "tones.wav", "TK_PRINT", "1", "1", "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(root_ / "out.prn", std::ios::binary);
  // The printer file must hold exactly these bytes and nothing else.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\r\n x");
  EXPECT_TRUE(fs::exists(root_ / "tones.wav"));
  EXPECT_FALSE(fs::exists(root_ / "shop" / "out.prn"));
  EXPECT_FALSE(fs::exists(root_ / "shop" / "tones.wav"));
}

}  // namespace
}  // namespace pos
