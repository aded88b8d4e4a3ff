// The printed barcode read back by a real decoder: the stream BARCODE sends,
// rendered by the print preview, scanned by zbarimg (Debian's zbar-tools).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "preview/dot_font.h"
#include "preview/escp_interpreter.h"
#include "preview/page_raster.h"
#include "preview/png_output.h"
#include "reports/barcode_stream.h"
#include "reports/code39.h"

namespace pos {
namespace {

class BarcodeScan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "zbarimg (zbar-tools) not installed";
    char tmpl[] = "/tmp/posbcXXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Every Code 39 symbol zbarimg finds in the printed stream.
  std::vector<std::string> scan(const std::vector<uint8_t>& stream) {
    const auto font = preview::DotFont::boxes();
    const auto printout = preview::interpret(stream, font);
    EXPECT_TRUE(printout.skipped.empty());
    const std::string png = dir_ + "/p" + std::to_string(++n_) + ".png";
    std::string err;
    EXPECT_TRUE(preview::writePng(preview::rasterize(printout), png, &err)) << err;
    const std::string cmd = "zbarimg -q --raw -Sdisable -Scode39.enable '" + png + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::string> found;
    if (!p) return found;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string s = line;
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      found.push_back(s);
    }
    pclose(p);
    return found;
  }
  std::vector<std::string> scan(const std::string& text, int height = kBarcodeDefaultHeight) {
    auto b = barcodeBytes(text, height, true);
    EXPECT_TRUE(b);
    return b ? scan(*b) : std::vector<std::string>{};
  }

  using Found = std::vector<std::string>;
  std::string dir_;
  int n_ = 0;
};

// One symbol for each character, all on one printout, one under the other.
TEST_F(BarcodeScan, EveryCharacterOfTheSetReadsBackFramed) {
  std::vector<uint8_t> all;
  Found expected;
  for (char c : code39::kAlphabet) {
    if (c == '*') continue;  // the frame itself
    const auto b = *barcodeBytes(std::string("*") + c + "*", 2, true);
    all.insert(all.end(), b.begin(), b.end());
    expected.push_back(std::string(1, c));
  }
  Found found = scan(all);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST_F(BarcodeScan, LongerTextsReadBackAsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"*0123456789*", "0123456789"},
      {"*ABCDEFGHIJKLM*", "ABCDEFGHIJKLM"},
      {"*NOPQRSTUVWXYZ*", "NOPQRSTUVWXYZ"},
      {"*-. $/+%*", "-. $/+%"},
      {"*abc-12*", "ABC-12"},
  };
  for (const auto& [text, read] : cases) EXPECT_EQ(scan(text), Found{read}) << text;
}

// 960 columns on an 8-inch line, 21 a character: 45 characters fit.
TEST_F(BarcodeScan, SmallestHeightAndWidestLineReadBack) {
  EXPECT_EQ(scan("*8992761*", 0), Found{"8992761"});
  EXPECT_EQ(scan("*8992761*", 2), Found{"8992761"});
  const std::string widest = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
  ASSERT_EQ(widest.size() + 2, 45u);
  EXPECT_EQ(scan("*" + widest + "*", 0), Found{widest});
  EXPECT_EQ(scan("*" + widest + "*"), Found{widest});
}

// A 46th character no longer fits: its columns are dropped at the margin and
// what is left of the symbol does not read as the text.
TEST_F(BarcodeScan, TooWideForTheLineDoesNotReadAsTheText) {
  const std::string tooWide = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%01";
  for (const auto& s : scan("*" + tooWide + "*")) EXPECT_NE(s, tooWide);
}

TEST_F(BarcodeScan, BrokenStreamDoesNotReadAsTheOriginal) {
  auto b = *barcodeBytes("*123*", kBarcodeDefaultHeight, true);
  ASSERT_EQ(scan(b), Found{"123"});
  // "2" is X..XXX....X..X..XXX: its wide space (columns 6 to 9) half inked in
  // every band, as a needle stuck on would do.
  std::vector<size_t> commands;
  for (size_t i = 0; i + 3 < b.size(); ++i)
    if (b[i] == 0x1B && b[i + 1] == 0x4C) commands.push_back(i);
  ASSERT_EQ(commands.size(), 16u * 5);
  for (size_t k = 2; k < commands.size(); k += 5) {
    ASSERT_EQ(b[commands[k] + 4 + 6], 0x00);
    b[commands[k] + 4 + 6] = b[commands[k] + 4 + 7] = 0xFF;
  }
  for (const auto& s : scan(b)) EXPECT_NE(s, "123");
}

// Decided: a character outside the set prints as a solid bar, which no reader
// takes as an element, so the whole symbol fails instead of scanning as a
// shorter or different text, wherever the character stands.
TEST_F(BarcodeScan, CharacterOutsideTheSetStopsTheSymbolFromScanning) {
  for (const std::string t : {"*1#2*", "#*12*", "*12*#", "*12\x82*", "\x82*12*"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(scan(t), Found{});
  }
}

}  // namespace
}  // namespace pos
