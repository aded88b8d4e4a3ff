// An index rebuild that meets a full disk or dies at any of its writes:
// the old index stays as it was, or its header is one every reader refuses
// (ours and the Perl module's index_dump); a first build that fails leaves
// no file. The file seam's fault injection plays the disk and the kill, and
// one test runs on a real, small tmpfs.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dbf_fixture.h"
#include "platform/table/ntx/ntx_index.h"
#include "support/counting_file_system.h"
#include "table_test_support.h"

namespace pos {
namespace {

using testing::FsCall;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void putBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Where the Perl module's dump tool is, empty when not installed.
std::string indexDumpTool() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    std::string p = std::string(dir) + "/index_dump";
    if (std::filesystem::exists(p)) return p;
  }
  return {};
}

bool indexDumpRefuses(const std::string& tool, const std::string& ntx) {
  std::string cmd = tool + " --type=char '" + ntx + "' X >/dev/null 2>&1";
  return std::system(cmd.c_str()) != 0;
}

bool ourReaderRefuses(const std::string& ntx) {
  try {
    NtxIndex::open(realFileSystem().open(ntx, OpenAccess::Read))->all();
    return false;
  } catch (const RtError& e) {
    return e.damagedFile;
  }
}

void writeItems(const std::string& path, int n) {
  std::vector<test::RowSpec> rows;
  for (int i = 0; i < n; ++i) rows.push_back({std::to_string((i * 7919) % 100003)});
  test::writeDbf(path, {{"CODE", 'C', 10}}, rows);
}

struct FaultyShop : test::CountedTables {
  FaultyShop() { errors.answerDefault = false; }
  std::string at(const std::string& n) const { return dir / n; }
};

RtError diskFull(const FsCall& c) {
  return RtError("Cannot make room for " + c.path + ": No space left on device", "write", c.path);
}

TEST(RebuildFaults, FullDiskLeavesTheOldIndexOrNoFile) {
  FaultyShop s;
  writeItems(s.at("ITEMS.dbf"), 5000);
  s.ws.use(s.at("ITEMS"));
  s.ws.createIndex(s.at("CODES"), "CODE");
  const std::string old = bytesOf(s.at("CODES.ntx"));
  s.fs.calls.clear();
  s.fs.beforeChange = [](const FsCall& c) {
    if (c.op == "reserve") throw diskFull(c);
  };
  // Replacing an index, also with a larger one, and a first build.
  for (const char* expr : {"CODE", "CODE+CODE"}) {
    EXPECT_THROW(s.ws.createIndex(s.at("CODES"), expr), RtError) << expr;
    EXPECT_EQ(bytesOf(s.at("CODES.ntx")), old) << expr;
  }
  EXPECT_THROW(s.ws.createIndex(s.at("NEW"), "CODE"), RtError);
  EXPECT_FALSE(std::filesystem::exists(s.at("NEW.ntx")));
  // Nothing was written anywhere once the disk said no.
  for (const auto& c : s.fs.calls) EXPECT_NE(c.op, "write") << c.path;
}

TEST(RebuildFaults, KilledAtEachWriteLeavesTheOldIndexOrOneEveryReaderRefuses) {
  FaultyShop s;
  writeItems(s.at("ITEMS.dbf"), 20000);
  s.ws.use(s.at("ITEMS"));
  s.ws.createIndex(s.at("CODES"), "RIGHT(CODE, 5)");
  const std::string path = s.at("CODES.ntx");
  const std::string old = bytesOf(path);
  const std::string tool = indexDumpTool();
  int kills = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("killed at change " + std::to_string(k));
    putBytes(path, old);
    int seen = 0;
    s.fs.beforeChange = [&](const FsCall& c) {
      if (c.path == path && ++seen == k) throw std::runtime_error("killed");
    };
    try {
      s.ws.createIndex(s.at("CODES"), "CODE");
    } catch (const std::runtime_error& e) {
      ASSERT_STREQ(e.what(), "killed");
      ++kills;
      if (bytesOf(path) == old) continue;
      EXPECT_TRUE(ourReaderRefuses(path));
      auto f = realFileSystem().open(path, OpenAccess::Read);
      EXPECT_FALSE(checkNtxStructure(*f, nullptr).empty());
      if (!tool.empty()) {
        EXPECT_TRUE(indexDumpRefuses(tool, path));
      }
      continue;
    }
    s.fs.beforeChange = nullptr;
    break;
  }
  EXPECT_GE(kills, 4);  // reserve, unreadable header, pages, truncate, header
  auto f = realFileSystem().open(path, OpenAccess::Read);
  std::vector<NtxEntry> entries;
  EXPECT_TRUE(checkNtxStructure(*f, &entries).empty());
  EXPECT_EQ(entries.size(), 20000u);
  if (tool.empty()) GTEST_SKIP() << "index_dump (Debian package libdbd-xbase-perl) not installed";
}

// A real full disk: a tmpfs of a few hundred kilobytes, mostly filled.
TEST(RebuildFaults, RealFullDiskKeepsTheOldIndex) {
  test::TempDir dir;
  const std::string mnt = dir / "disk";
  std::filesystem::create_directory(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=640k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mnt};

  Settings settings;
  settings.defaultOpenMode = OpenMode::Shared;
  test::RecordingErrors errors;
  errors.answerDefault = false;
  VirtualClock clock;
  Workspace ws(realFileSystem(), settings, errors, clock);
  writeItems(mnt + "/ITEMS.dbf", 8000);  // about 90 KB
  ws.use(mnt + "/ITEMS");
  ws.createIndex(mnt + "/CODES", "CODE");  // about 190 KB
  const std::string old = bytesOf(mnt + "/CODES.ntx");
  {
    // Fill the disk up to what is left: far less than another index needs.
    std::ofstream fill(mnt + "/FILL", std::ios::binary);
    std::string block(4096, 'x');
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
  }
  std::filesystem::resize_file(mnt + "/FILL", std::filesystem::file_size(mnt + "/FILL") - 40'000);

  EXPECT_THROW(ws.createIndex(mnt + "/CODES", "CODE+CODE"), RtError);
  EXPECT_EQ(bytesOf(mnt + "/CODES.ntx"), old);
  EXPECT_THROW(ws.createIndex(mnt + "/CODES2", "CODE+CODE"), RtError);
  EXPECT_FALSE(std::filesystem::exists(mnt + "/CODES2.ntx"));
  // Once there is room again the same rebuild goes through.
  std::filesystem::remove(mnt + "/FILL");
  ws.createIndex(mnt + "/CODES", "CODE+CODE");
  auto f = realFileSystem().open(mnt + "/CODES.ntx", OpenAccess::Read);
  EXPECT_TRUE(checkNtxStructure(*f, nullptr).empty());
}

}  // namespace
}  // namespace pos
