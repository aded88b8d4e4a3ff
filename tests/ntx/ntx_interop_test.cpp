// Another reader must list every index we write in the same order. The
// checker is the dump tool of Debian's libdbd-xbase-perl, run as a black box;
// it needs the key type and a tag word for NTX files.
#include <stdio.h>

#include <cstdlib>
#include <filesystem>

#include "ntx_test_support.h"

namespace pos::ntxtest {
namespace {

// Builds NTX indexes of several shapes, runs an external index_dump program found on PATH over
// each, and compares the entries it prints, in order, with what the index itself lists.
// findDumpTool returns an empty string when no such program is found, and the fixture then skips
// the test. dump runs the program through popen and parses its output into pairs of key and record
// number.
std::string findDumpTool() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  size_t start = 0;
  // Using <= lets a trailing colon produce a final empty entry; an empty entry joins to a bare
  // index_dump, looked up relative to the working directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path p = std::filesystem::path(dirs.substr(start, end - start)) / "index_dump";
    std::error_code ec;
    // The error_code overload makes an unreadable directory count as not found instead of
    // throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
    start = end + 1;
  }
  return {};
}

// Each output line is the key, a blank and the record number.
std::vector<Flat> dump(const std::string& tool, const std::string& file) {
  // stderr is merged into the captured output so a failure message can be shown in the thrown
  // error.
  std::string cmd = tool + " --type=char '" + file + "' X 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + tool);
  std::string out;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int rc = pclose(p);
  // A non-zero exit throws with at most the first 500 characters the tool printed.
  if (rc != 0) throw std::runtime_error("dump tool failed: " + out.substr(0, 500));
  std::vector<Flat> rows;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    start = end + 1;
    // Splitting at the last blank keeps keys that themselves contain or end in blanks intact.
    size_t sp = line.rfind(' ');
    if (sp == std::string::npos) throw std::runtime_error("unexpected dump line: " + line);
    rows.push_back({line.substr(0, sp), static_cast<uint32_t>(std::stoul(line.substr(sp + 1)))});
  }
  return rows;
}

struct InteropCase {
  const char* name;
  uint16_t keySize;
  size_t count;
  size_t distinct;
  bool highBytes;
};

class NtxInterop : public ::testing::TestWithParam<InteropCase> {
 protected:
  void SetUp() override {
    tool_ = findDumpTool();
    if (tool_.empty())
      GTEST_SKIP() << "index_dump (Debian package libdbd-xbase-perl) not installed";
  }
  std::string tool_;
};

TEST_P(NtxInterop, DumpToolListsSameEntriesInSameOrder) {
  const InteropCase c = GetParam();
  TempDir dir;
  auto ix = buildAndOpen(dir / "i.ntx", c.keySize,
                         randomEntries(c.count, c.keySize, c.distinct, 11, c.highBytes));
  EXPECT_EQ(dump(tool_, dir / "i.ntx"), flat(ix->all()));
}

// Going by the names, a page holds 42 keys of 13 bytes, so 43 entries split the root. A root of 42
// keys over 43 full leaves holds 42 + 43 × 42 = 1848 entries, so 1849 needs a third level.
INSTANTIATE_TEST_SUITE_P(Built, NtxInterop,
                         ::testing::Values(InteropCase{"empty", 13, 0, 1, false},
                                           InteropCase{"one", 13, 1, 1, false},
                                           InteropCase{"fullRoot", 13, 42, 42, false},
                                           InteropCase{"splitRoot", 13, 43, 43, false},
                                           InteropCase{"twoLevelsFull", 13, 1848, 600, false},
                                           InteropCase{"threeLevels", 13, 1849, 600, false},
                                           InteropCase{"bigEqualHigh", 10, 100000, 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NtxInterop, DumpToolReadsIndexAfterUpdates) {
  TempDir dir;
  auto entries = randomEntries(3000, 6, 200, 5, true);
  auto ix = buildAndOpen(dir / "u.ntx", 6, {entries.begin(), entries.begin() + 1000});
  // Splits, merges, in-place changes and free-list reuse all end up on disk.
  for (size_t i = 1000; i < 3000; ++i) ix->insert(entries[i]);
  for (size_t i = 0; i < 3000; i += 2) ASSERT_TRUE(ix->remove(entries[i]));
  // Removing every second entry must have freed pages, so the reinserts below can draw on the free
  // list.
  ASSERT_NE(ix->header().freeList, 0u);
  // Indices divisible by 4 are even, so each of these 250 entries was removed above and is being
  // put back.
  for (size_t i = 0; i < 1000; i += 4) ix->insert(entries[i]);
  EXPECT_EQ(dump(tool_, dir / "u.ntx"), flat(ix->all()));
}

}  // namespace
}  // namespace pos::ntxtest
