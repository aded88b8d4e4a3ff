/*
 * Tests the FileSystem returned by realFileSystem against real files in temporary folders. Names
 * are resolved without regard to case. Byte-range locks belong to each open file and clash with
 * plain fcntl locks held by a forked process. Only regular files are opened, and nothing blocks on
 * a FIFO. Further tests pin the suite's lock offsets and check rename, makeDirectory, remove and
 * copyToNew on files, folders and links.
 */
#include "platform/os/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/table/lock_layout.h"
#include "support/forked_child.h"

namespace pos {
namespace {

namespace fsys = std::filesystem;

// mkdtemp fills in the Xs of the writable template and creates the folder; the destructor removes
// the whole tree.
struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/posfsXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fsys::remove_all(path); }
  // Writes the one byte "x" and returns the full path; later checks rely on that size and byte.
  std::string touch(const std::string& rel) {
    std::ofstream(path + "/" + rel) << "x";
    return path + "/" + rel;
  }
  std::string path;
};

// Each path part is matched without regard to case, and backslashes also separate parts. A missing
// file or folder gives nullopt.
TEST(FileSystemTest, ResolveMatchesNamesWithoutRegardToCase) {
  TempDir d;
  fsys::create_directory(d.path + "/Data");
  const std::string mast = d.touch("Data/MASTPOS.dbf");
  const std::string grp = d.touch("Data/Group.DBF");
  FileSystem& fs = realFileSystem();
  struct Case {
    std::string ask;
    std::optional<std::string> want;
  } cases[] = {
      {d.path + "/Data/MASTPOS.dbf", mast},
      {d.path + "/data/mastpos.DBF", mast},
      {d.path + "\\DATA\\Mastpos.dbf", mast},
      {d.path + "/data/GROUP.dbf", grp},
      {d.path + "/data/nothere.dbf", std::nullopt},
      {d.path + "/nodir/MASTPOS.dbf", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fs.resolve(c.ask), c.want) << c.ask;
}

// Plain POSIX record locks would be lost when any descriptor of the file is closed. These locks
// are expected to survive c's close and to conflict between a and b.
TEST(FileSystemTest, LocksBelongToTheOpenFileNotTheProcess) {
  TempDir d;
  const std::string p = d.touch("t.dbf");
  FileSystem& fs = realFileSystem();
  auto a = fs.open(p, OpenAccess::ReadWrite);
  auto b = fs.open(p, OpenAccess::ReadWrite);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->tryLock(locks::recordOffset(5), 1, LockKind::Exclusive));
  // Two opens in one process conflict like two workstations.
  EXPECT_FALSE(b->tryLock(locks::recordOffset(5), 1, LockKind::Exclusive));
  EXPECT_TRUE(b->conflicts(locks::recordOffset(5), 1, LockKind::Shared));
  // Opening and closing the file elsewhere (as the mark routine does) keeps the lock.
  { auto c = fs.open(p, OpenAccess::ReadWrite); }
  EXPECT_FALSE(b->tryLock(locks::recordOffset(5), 1, LockKind::Exclusive));
  a->unlock(locks::recordOffset(5), 1);
  EXPECT_TRUE(b->tryLock(locks::recordOffset(5), 1, LockKind::Exclusive));
}

TEST(FileSystemTest, ConflictsWithPlainPosixLocksOfOtherPrograms) {
  TempDir d;
  const std::string p = d.touch("t.dbf");
  // The child write-locks the single byte of record 7 and exits with 2 if it cannot. It holds the
  // lock between ready and waitGo, until the parent calls go.
  test::ForkedChild child([&](const test::ForkedChild::Channel& ch) {
    int fd = ::open(p.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(locks::recordOffset(7));
    fl.l_len = 1;
    if (fd < 0 || fcntl(fd, F_SETLK, &fl) != 0) return 2;
    ch.ready();
    ch.waitGo();
    return 0;
  });
  // On failure, child.wait supplies the child's exit code for the message.
  ASSERT_TRUE(child.awaitReady()) << "child could not lock: " << child.wait();
  auto f = realFileSystem().open(p, OpenAccess::ReadWrite);
  EXPECT_FALSE(f->tryLock(locks::recordOffset(7), 1, LockKind::Exclusive));
  // The child's lock covers one byte, so record 8 stays free.
  EXPECT_TRUE(f->tryLock(locks::recordOffset(8), 1, LockKind::Exclusive));
  child.go();
  EXPECT_EQ(child.wait(), 0);
  // The child has exited, so its lock is gone.
  EXPECT_TRUE(f->tryLock(locks::recordOffset(7), 1, LockKind::Exclusive));
}

// A FIFO, a device or a folder where a table or an index is looked for is
// refused at once: an open that waited for a writer would hang the program.
TEST(FileSystemTest, OpensOnlyOrdinaryFilesAndNeverBlocksOnAFifo) {
  TempDir d;
  const std::string fifo = d.path + "/zz.ntx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string path;
    OpenAccess access;
    const char* why;
  } cases[] = {{fifo, OpenAccess::Read, "is a FIFO, not a file"},
               {fifo, OpenAccess::ReadWrite, "is a FIFO, not a file"},
               {"/dev/null", OpenAccess::Read, "not a regular file"},
               {d.path, OpenAccess::Read, "is a folder, not a file"}};
  // Each open runs in a child; the parent polls up to 1000 times 10 ms, about ten seconds, before
  // treating it as blocked.
  for (const auto& c : cases) {
    // In a child, so that an open that blocks fails the test instead of hanging it.
    test::ForkedChild child([&](const test::ForkedChild::Channel&) {
      std::string why;
      // Success needs both a null file and the exact reason text.
      return realFileSystem().open(c.path, c.access, &why) == nullptr && why == c.why ? 0 : 1;
    });
    for (int i = 0; i < 1000 && !child.finished(); ++i) usleep(10000);
    ASSERT_TRUE(child.finished()) << c.path << ": the open blocks";
    EXPECT_EQ(child.wait(), 0) << c.path;
  }
  // The child exits 0 only when copyToNew refuses the FIFO.
  test::ForkedChild copy([&](const test::ForkedChild::Channel&) {
    return realFileSystem().copyToNew(fifo, d.path + "/copy.ntx") ? 1 : 0;
  });
  for (int i = 0; i < 1000 && !copy.finished(); ++i) usleep(10000);
  ASSERT_TRUE(copy.finished()) << "the copy of a FIFO blocks";
  EXPECT_EQ(copy.wait(), 0) << "a FIFO is no file to copy";
  EXPECT_FALSE(fsys::exists(d.path + "/copy.ntx"));
  std::string why;
  EXPECT_EQ(realFileSystem().openOrCreate(fifo, &why), nullptr);
  EXPECT_EQ(why, "is a FIFO, not a file");
  // An ordinary file still opens, and its byte is the "x" written by touch.
  auto file = realFileSystem().open(d.touch("MASTPOS.dbf"), OpenAccess::Read);
  ASSERT_NE(file, nullptr);
  char b = 0;
  EXPECT_EQ(file->readAt(0, &b, 1), 1u);
  EXPECT_EQ(b, 'x');
}

// recordOffset(n) is 1,000,000,000 + n, so record 250,000 is at 1,000,250,000. The whole-table
// range starts at record 1's byte, and the append and index bytes sit just below it.
TEST(LockLayoutTest, OffsetsAreThoseEveryProgramOfTheSuiteUses) {
  EXPECT_EQ(locks::recordOffset(1), 1'000'000'001ULL);
  EXPECT_EQ(locks::recordOffset(250'000), 1'000'250'000ULL);
  EXPECT_EQ(locks::kRecordLength, 1u);
  EXPECT_EQ(locks::kFileOffset, 1'000'000'001ULL);
  EXPECT_EQ(locks::kFileLength, 1'000'000'000ULL);
  EXPECT_EQ(locks::kAppendOffset, 1'000'000'000ULL);
  EXPECT_EQ(locks::kIndexOffset, 1'000'000'000ULL);
  EXPECT_EQ(locks::kIndexLength, 1u);
  // Our open-mode byte lies beyond the whole-table range.
  EXPECT_GT(locks::kOpenModeOffset, locks::kFileOffset + locks::kFileLength);
}

TEST(FileSystemTest, RenameReplacesAndMakeDirectoryKeepsWhatIsThere) {
  TempDir d;
  FileSystem& fs = realFileSystem();
  const std::string a = d.touch("a"), b = d.path + "/b";
  std::ofstream(b) << "old";
  // b is replaced: its size 1 is touch's "x", not "old".
  EXPECT_TRUE(fs.rename(a, b));
  EXPECT_FALSE(fsys::exists(a));
  EXPECT_EQ(fsys::file_size(b), 1u);
  EXPECT_FALSE(fs.rename(a, b)) << "nothing left to rename";

  EXPECT_TRUE(fs.makeDirectory(d.path + "/2016"));
  EXPECT_TRUE(fs.makeDirectory(d.path + "/2016")) << "a folder already there is fine";
  EXPECT_TRUE(fsys::is_directory(d.path + "/2016"));
  EXPECT_FALSE(fs.makeDirectory(b)) << "a file of that name is no folder";
  EXPECT_FALSE(fs.makeDirectory(d.path + "/missing/2016"));
  fsys::create_directory_symlink(d.path + "/2016", d.path + "/2017");
  EXPECT_FALSE(fs.makeDirectory(d.path + "/2017")) << "a link to a folder is no folder";
  EXPECT_FALSE(fs.remove(d.path + "/2016")) << "remove never takes a folder";
  EXPECT_TRUE(fsys::is_directory(d.path + "/2016"));
}

// Reads the whole file as bytes.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The names in a folder, links included (not followed).
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fsys::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// plant prepares folder y before the copy. The checks on table.dbf and made.dbf show that no bytes
// were written through a planted link.
TEST(FileSystemTest, CopyToNewMakesTheNameOnceAndNeverWritesThroughALink) {
  struct Case {
    const char* what;
    std::function<void(TempDir&)> plant;  // in the folder `d/y`, the copy going to y/pers.dbf
    bool copied;
    std::vector<std::string> after;  // the names in y afterwards
  } cases[] = {
      {"a free name", [](TempDir&) {}, true, {"pers.dbf"}},
      {"the usual temporary name planted as a link to a table",
       [](TempDir& d) { fsys::create_symlink(d.path + "/table.dbf", d.path + "/y/pers.dbf.part"); },
       true,
       {"pers.dbf", "pers.dbf.part"}},
      {"the name taken by a file",
       [](TempDir& d) { std::ofstream(d.path + "/y/pers.dbf") << "older copy"; },
       false,
       {"pers.dbf"}},
      {"the name taken by a link to nowhere",
       [](TempDir& d) { fsys::create_symlink(d.path + "/made.dbf", d.path + "/y/pers.dbf"); },
       false,
       {"pers.dbf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    std::ofstream(d.path + "/table.dbf") << "the item master";
    std::ofstream(d.path + "/pers.dbf") << "company file";
    fsys::create_directory(d.path + "/y");
    c.plant(d);
    // symlink_status keeps a link from counting as a file, so only the third case is taken by a
    // file.
    const bool takenByFile = fsys::is_regular_file(fsys::symlink_status(d.path + "/y/pers.dbf"));
    EXPECT_EQ(realFileSystem().copyToNew(d.path + "/pers.dbf", d.path + "/y/pers.dbf"), c.copied);
    EXPECT_EQ(namesIn(d.path + "/y"), c.after);
    EXPECT_EQ(bytesOf(d.path + "/table.dbf"), "the item master");
    EXPECT_FALSE(fsys::exists(d.path + "/made.dbf"));
    if (c.copied) {
      EXPECT_EQ(bytesOf(d.path + "/y/pers.dbf"), "company file");
    }
    if (takenByFile) {
      EXPECT_EQ(bytesOf(d.path + "/y/pers.dbf"), "older copy");
    }
  }
}

// A link named 2016 to a folder is refused, and its target stays empty. A folder given as the
// source, or a missing source, fails and leaves y empty.
TEST(FileSystemTest, CopyToNewRefusesAFolderThatIsALinkAndLeavesNothingWhenItFails) {
  TempDir d;
  FileSystem& fs = realFileSystem();
  std::ofstream(d.path + "/pers.dbf") << "company file";
  fsys::create_directory(d.path + "/elsewhere");
  fsys::create_directory_symlink(d.path + "/elsewhere", d.path + "/2016");
  EXPECT_FALSE(fs.copyToNew(d.path + "/pers.dbf", d.path + "/2016/pers.dbf"));
  EXPECT_TRUE(namesIn(d.path + "/elsewhere").empty());
  // A source that cannot be read (a folder) fails after the new file was made.
  fsys::create_directory(d.path + "/y");
  EXPECT_FALSE(fs.copyToNew(d.path + "/elsewhere", d.path + "/y/pers.dbf"));
  EXPECT_TRUE(namesIn(d.path + "/y").empty());
  EXPECT_FALSE(fs.copyToNew(d.path + "/missing.dbf", d.path + "/y/pers.dbf"));
  EXPECT_TRUE(namesIn(d.path + "/y").empty());
}

}  // namespace
}  // namespace pos
