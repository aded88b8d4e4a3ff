// Output (printer files, WAVs) never lands on a table, an index, a file the
// program has open, or a file reached through a link.
#include "platform/os/output_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/os/file_system.h"

namespace pos {
namespace {

namespace fsys = std::filesystem;

// Reads the whole file as raw bytes; a file that can't be opened gives an empty range, so an empty
// string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The first bytes of a table and of an index as the engine writes them.
std::string tableHead() {
  std::string h(32, '\0');
  h[0] = 0x03, h[1] = 126, h[2] = 12, h[3] = 13;  // version, 2026-12-13
  h[8] = 65;                                      // header length
  return h + "item master";
}
// The signature byte is a parameter so a case can build an index with the older signature.
std::string indexHead(char signature = 6) {
  std::string h(1024, '\0');
  h[0] = signature;
  h[4] = 4;        // root at 1024
  h[12] = 10 + 8;  // item size
  h[14] = 10;      // key size
  return h;
}

TEST(OutputGuard, TellsTablesAndIndexesByTheirFirstBytesAndNames) {
  auto kind = [](const std::string& b) {
    return storedKindOf(reinterpret_cast<const unsigned char*>(b.data()), b.size());
  };
  std::string marked = tableHead(), memo = tableHead(), badKey = indexHead();
  // Changing only the first byte still reads as a table in both variants, so the check accepts
  // more than one leading byte.
  marked[0] = 0x1A;
  memo[0] = char(0x83);
  badKey[12] = 10;  // item size not key size + 8
  EXPECT_EQ(kind(tableHead()), StoredKind::Table);
  EXPECT_EQ(kind(marked), StoredKind::Table);
  EXPECT_EQ(kind(memo), StoredKind::Table);
  EXPECT_EQ(kind(indexHead()), StoredKind::Index);
  EXPECT_EQ(kind(indexHead(3)), StoredKind::Index) << "the older signature";
  // With item size 10 and key size 10, the rule item size = key size + 8 (18) fails, so the index
  // check rejects it.
  EXPECT_EQ(kind(badKey), StoredKind::Other);
  EXPECT_EQ(kind("RIFF....WAVEfmt "), StoredKind::Other);
  EXPECT_EQ(kind("\x1B@\r\n"), StoredKind::Other) << "a printout";
  EXPECT_EQ(kind(""), StoredKind::Other);
  EXPECT_EQ(storedKindOfName("shop/MASTPOS.dbf"), StoredKind::Table);
  EXPECT_EQ(storedKindOfName("mastpos.DbF"), StoredKind::Table);
  EXPECT_EQ(storedKindOfName("MASTPOS1.NTX"), StoredKind::Index);
  EXPECT_EQ(storedKindOfName("out.prn"), StoredKind::Other);
  // A bare extension with no name before it is not taken as a table name.
  EXPECT_EQ(storedKindOfName("dbf"), StoredKind::Other);
}

// Each case gets a fresh folder under /tmp from mkdtemp, removed with everything in it on
// teardown.
class OutputGuardFiles : public ::testing::Test {
 public:  // the cases' lambdas plant files through it
  OutputGuardFiles() {
    char tmpl[] = "/tmp/posoutXXXXXX";
    // mkdtemp fills the X's of tmpl in place, and the assignment copies the result into dir before
    // tmpl goes out of scope.
    dir = mkdtemp(tmpl);
  }
  ~OutputGuardFiles() override { fsys::remove_all(dir); }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // Opens, writes "new" and closes; the reason when refused.
  std::string output(const std::string& name, bool* created = nullptr) const {
    // openOutputFile reports through its result instead of throwing: an fd below zero marks any
    // failure, and refused tells a guard refusal from an OS failure.
    OutputFile out = openOutputFile(at(name));
    if (out.fd < 0) return (out.refused ? "refused: " : "failed: ") + out.why;
    EXPECT_EQ(::write(out.fd, "new", 3), 3);
    ::close(out.fd);
    // created is set only on success, so after a refusal the caller's flag keeps its old value.
    if (created) *created = out.created;
    return "";
  }
  std::string dir;
};

TEST_F(OutputGuardFiles, RefusesTablesIndexesAndLinksToFilesLeavingThemAsTheyWere) {
  struct Case {
    const char* what;
    const char* name;
    std::function<void(OutputGuardFiles&)> plant;
    const char* refusal;  // the start of the reason; "" when written
    const char* check;    // the file whose bytes must stay as planted
  } cases[] = {
      {"a table under another name", "items.txt",
       [](OutputGuardFiles& t) { t.write("items.txt", tableHead()); },
       "refused: it begins as a table does", "items.txt"},
      {"an index under another name", "idx.bin",
       [](OutputGuardFiles& t) { t.write("idx.bin", indexHead()); },
       "refused: it begins as an index does", "idx.bin"},
      {"a name of a table, any case, the file new", "NEW.Dbf", [](OutputGuardFiles&) {},
       "refused: it is named as a table is", nullptr},
      {"a name of an index, the file an old printout", "old.NTX",
       [](OutputGuardFiles& t) { t.write("old.NTX", "printout"); },
       "refused: it is named as an index is", "old.NTX"},
      {"a link to an ordinary file", "out.prn",
       [](OutputGuardFiles& t) {
         t.write("notes.txt", "notes");
         fsys::create_symlink(t.at("notes.txt"), t.at("out.prn"));
       },
       "refused: it is a symbolic link to a file", "notes.txt"},
      {"a link to no file", "out.prn",
       [](OutputGuardFiles& t) { fsys::create_symlink(t.at("made.txt"), t.at("out.prn")); },
       "refused: it is a symbolic link to no file", nullptr},
      {"an ordinary file is replaced", "old.prn",
       [](OutputGuardFiles& t) { t.write("old.prn", "an old and longer printout"); }, "", nullptr},
      {"a file beginning as nothing of ours is replaced", "short.prn",
       [](OutputGuardFiles& t) { t.write("short.prn", "\x03"); }, "", nullptr},
  };
  // Each case starts from an emptied folder, so files or links planted by one case can't affect
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fsys::remove_all(dir);
    fsys::create_directory(dir);
    c.plant(*this);
    // The snapshot is taken before output, so the check afterward proves a refused write left the
    // bytes alone.
    const std::string before = c.check ? bytesOf(at(c.check)) : "";
    const std::string result = output(c.name);
    // For written cases the refusal prefix is empty and always matches; the content check below
    // proves those writes instead.
    EXPECT_EQ(result.substr(0, std::string(c.refusal).size()), c.refusal) << result;
    if (c.check) {
      EXPECT_EQ(bytesOf(at(c.check)), before);
    }
    if (!*c.refusal) {
      EXPECT_EQ(bytesOf(at(c.name)), "new");
    }
    // No case may create the link target: following the dangling link would have made made.txt.
    EXPECT_FALSE(fsys::exists(at("made.txt")));
    // A refused name that was never planted must not be created by the attempt.
    if (*c.refusal && !c.check) {
      EXPECT_FALSE(fsys::exists(at(c.name)));
    }
  }
}

TEST_F(OutputGuardFiles, RefusesAFileThisProgramHasOpenUntilItIsClosed) {
  write("data.txt", "held by a work area");
  {
    // Two opens and one close: the refusal below shows the file still counts as open while any
    // handle remains.
    auto held = realFileSystem().open(at("data.txt"), OpenAccess::Read);
    ASSERT_TRUE(held);
    auto again = realFileSystem().open(at("data.txt"), OpenAccess::Read);
    again.reset();  // one of two closed: still open
    EXPECT_EQ(output("data.txt"),
              "refused: this program has it open; output never replaces an open file");
    // A hard link gives the same file a second name, and it is refused too, so the guard matches
    // the file itself, not its path.
    fsys::create_hard_link(at("data.txt"), at("other.prn"));
    EXPECT_EQ(output("other.prn").substr(0, 35), "refused: this program has it open; ");
    EXPECT_EQ(bytesOf(at("data.txt")), "held by a work area");
  }
  // Once both handles close at the end of the block, the hard-linked name is written, and the
  // shared content becomes "new".
  EXPECT_EQ(output("other.prn"), "");
  EXPECT_EQ(bytesOf(at("data.txt")), "new");
}

TEST_F(OutputGuardFiles, NewFilesDevicesAndFifosAreWritten) {
  bool created = false;
  EXPECT_EQ(output("fresh.prn", &created), "");
  // created reports whether this open made the file; the second open finds it already there.
  EXPECT_TRUE(created);
  EXPECT_EQ(output("fresh.prn", &created), "");
  EXPECT_FALSE(created);
  EXPECT_EQ(bytesOf(at("fresh.prn")), "new");
  // A device, also through a link.
  fsys::create_symlink("/dev/null", at("null"));
  EXPECT_EQ(output("null"), "");
  OutputFile dev = openOutputFile("/dev/null");
  EXPECT_GE(dev.fd, 0);
  ::close(dev.fd);
  // A FIFO with a reader.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  // The reader is opened first and non-blocking, so the guard's open for writing finds a reader
  // and the FIFO receives the bytes.
  const int reader = ::open(at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(output("pipe"), "");
  char got[4] = {};
  EXPECT_EQ(::read(reader, got, 3), 3);
  EXPECT_STREQ(got, "new");
  ::close(reader);
  // A folder is no output.
  fsys::create_directory(at("folder"));
  // A folder ends as an OS failure, with the "failed:" prefix, not as a guard refusal.
  EXPECT_EQ(output("folder").substr(0, 7), "failed:");
}

// A program's settings file is refused like a table: by its name in any
// letter case and in any folder, and under another name of the same file.
TEST_F(OutputGuardFiles, RefusesAGuardedSettingsFileByNameAndByIdentity) {
  write("shop.conf", "IDLE=5\n");
  // The hard link exists before the guard learns of shop.conf and is still refused, so the
  // settings guard also goes by file identity.
  ASSERT_EQ(::link(at("shop.conf").c_str(), at("other.prn").c_str()), 0);
  write("plain.prn", "old");
  refuseOutputOver("shop.conf", "the settings file of the test", dir);
  struct Case {
    const char* name;
    const char* refusal;  // "" when written
  } cases[] = {
      {"shop.conf", "refused: it is the settings file of the test"},
      {"SHOP.CONF", "refused: it is the settings file of the test"},
      {"other.prn", "refused: it is the settings file of the test"},
      {"plain.prn", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(output(c.name).substr(0, std::string(c.refusal).size()), c.refusal) << c.name;
    // replaceRefusal gives just the reason; it is empty exactly for the names that output writes.
    EXPECT_EQ(replaceRefusal(at(c.name)).empty(), !*c.refusal) << c.name;
  }
  // shop.conf keeps its bytes, while plain.prn, the only name allowed, now holds "new".
  EXPECT_EQ(bytesOf(at("shop.conf")), "IDLE=5\n");
  EXPECT_EQ(bytesOf(at("plain.prn")), "new");
}

}  // namespace
}  // namespace pos
