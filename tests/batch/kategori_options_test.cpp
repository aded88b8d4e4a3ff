// The command line of kategori.
#include "programs/kategori/kategori_options.h"

#include <gtest/gtest.h>

namespace pos::testing {
namespace {

// Each case pairs an argument list with the mode it must give and a piece of text the error must
// contain, so conflicts, missing values and stray words are each checked by what the message
// names.
TEST(KategoriOptions, EachWayToRunAndEveryMistake) {
  struct Case {
    std::vector<std::string> args;
    KategoriMode mode;
    const char* errorMentions;
  };
  // --help wins over --dry-run, a repeated --unattended is accepted, a separate --max-wait value
  // needs --unattended and a number from 1 to 86400, --max-wait=30 alone still parses as
  // Interactive, and a bare path is answered with the --shop form to use.
  const std::vector<Case> cases = {
      {{}, KategoriMode::Interactive, ""},
      {{"--dry-run"}, KategoriMode::DryRun, ""},
      {{"--unattended"}, KategoriMode::Unattended, ""},
      {{"--unattended", "--unattended"}, KategoriMode::Unattended, ""},
      {{"--help"}, KategoriMode::Help, ""},
      {{"--dry-run", "--help"}, KategoriMode::Help, ""},
      {{"--dry-run", "--unattended"}, KategoriMode::Invalid, "exclude"},
      {{"--items"}, KategoriMode::Invalid, "--items"},
      {{"MASTPOS"}, KategoriMode::Invalid, "MASTPOS"},
      {{"/srv/shop"}, KategoriMode::Invalid, "given as --shop /srv/shop"},
      {{"--version"}, KategoriMode::Version, ""},
      {{"--unattended", "--max-wait", "30"}, KategoriMode::Unattended, ""},
      {{"--max-wait=30"}, KategoriMode::Interactive, ""},
      {{"--unattended", "--max-wait"}, KategoriMode::Invalid, "needs a number"},
      {{"--unattended", "--max-wait", "abc"}, KategoriMode::Invalid, "abc"},
      {{"--unattended", "--max-wait", "0"}, KategoriMode::Invalid, "1 to 86400"},
      {{"--dry-run", "--max-wait", "5"}, KategoriMode::Invalid, "--dry-run"},
      {{"--shop", "/srv/shop", "--dry-run"}, KategoriMode::DryRun, ""},
      {{"--unattended", "--shop=/srv/shop"}, KategoriMode::Unattended, ""},
      {{"--shop"}, KategoriMode::Invalid, "--shop needs"},
      {{"--shop="}, KategoriMode::Invalid, "--shop needs"},
  };
  for (const auto& c : cases) {
    const auto got = parseKategoriArgs(c.args);
    EXPECT_EQ(got.mode, c.mode) << ::testing::PrintToString(c.args);
    EXPECT_NE(got.error.find(c.errorMentions), std::string::npos) << got.error;
  }
  // The help text must name each option; this is checked after the parsed values below.
  const std::string help = kategoriHelp();
  EXPECT_EQ(parseKategoriArgs({"--unattended", "--max-wait", "30"}).maxWait, 30);
  EXPECT_EQ(parseKategoriArgs({"--shop", "/srv/shop"}).shop, "/srv/shop");
  EXPECT_EQ(parseKategoriArgs({"--shop=/srv/shop"}).shop, "/srv/shop");
  // Without --shop the shop stays empty.
  EXPECT_EQ(parseKategoriArgs({}).shop, "");
  for (const char* opt : {"--dry-run", "--unattended", "--help", "--version", "--max-wait", "--shop"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

TEST(KategoriOptions, ChangedCount) { EXPECT_EQ(formatChangedCount(3, 10), "3 of 10 items changed\n"); }

// Each line is the code as given, two spaces and its count; the codes keep their own padding, so
// "77  " lines up with "9001", and the total row sums 1 + 12 + 3 = 16.
TEST(KategoriOptions, CodeCountsAddUp) {
  EXPECT_EQ(formatCodeCounts({{"77  ", 1}, {"9001", 12}, {"9999", 3}}),
            "code  items\n77    1\n9001  12\n9999  3\ntotal 16\n");
}

}  // namespace
}  // namespace pos::testing
