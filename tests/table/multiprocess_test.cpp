// Other processes sharing the table: concurrent appends, locks held by
// programs that use plain POSIX locks, exclusive opens, and the exit hook.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "dbf_fixture.h"
#include "support/forked_child.h"
#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::ForkedChild;
using test::TableEnv;

// Each record is 1 flag byte + 8 + 6 = 15 bytes and the header is 32 + 2 × 32 + 1 = 97 bytes; the
// file size check further down relies on both figures.
const std::vector<test::FieldSpec> kFields = {{"CODE", 'C', 8}, {"QTY", 'N', 6}};

// A lock as another program of the suite takes it: classic fcntl, not OFD.
ForkedChild holdPosixLock(const std::string& path, uint64_t offset, uint64_t len) {
  // The child signals ready only once its lock is held, then keeps the lock until told to go. If
  // the open or the lock fails, it returns 2 without signalling. Classic fcntl locks belong to the
  // process, so they are released when the child exits.
  return ForkedChild([=](const ForkedChild::Channel& ch) {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(len);
    // F_SETLK does not wait: it fails at once if another process already holds any byte of the
    // range.
    if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0) return 2;
    ch.ready();
    ch.waitGo();
    return 0;
  });
}

TEST(SharedTable, TwoProcessesAppendingAtOnceLoseNothing) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"SEED", "0"}});
  {
    env.ws->use(env.at("T"));
    env.ws->createIndex(env.at("TCODE"), "CODE");
    env.ws->createIndex(env.at("TQTY"), "QTY");
    env.ws->close();
  }
  constexpr int kEach = 1000;
  auto appender = [&](char who) {
    // who is captured by value because appender's parameter is gone once the inner lambda is
    // returned; env outlives both children.
    return [&, who](const ForkedChild::Channel& ch) {
      test::OtherWorkstation other;
      Workspace& ws = other.ws;
      // Relies on the lowercase name still opening T.dbf; if it does not, the first append fails
      // and the child exits with 3.
      ws.use(env.at("t"));
      ws.addIndex(env.at("TCODE"));
      ws.addIndex(env.at("TQTY"));
      // Both children finish opening before either appends, so their appends overlap.
      ch.waitGo();
      for (int i = 0; i < kEach; ++i) {
        if (!ws.append()) return 3;
        ws.setField("CODE", Value(std::string(1, who) + std::to_string(i)));
        ws.setField("QTY", Value(i));
        // The new record stays locked from append until its fields are set.
        ws.unlock();
      }
      ws.closeAll();
      // Exit code 4 means a runtime error was reported even though every append succeeded.
      return other.errors.seen.empty() ? 0 : 4;
    };
  };
  ForkedChild a(appender('A')), b(appender('B'));
  ASSERT_TRUE(a.started() && b.started());
  a.go();
  b.go();
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);

  auto& ws = *env.ws;
  ws.use(env.at("T"));
  // The seed record plus 1000 from each child gives 2001.
  ASSERT_EQ(ws.recCount(), 2u * kEach + 1);
  std::multiset<std::string> codes;
  for (ws.goTop(); !ws.eof(); ws.skip(1)) codes.insert(ws.field("CODE").str());
  EXPECT_EQ(codes.size(), 2u * kEach + 1);
  for (char who : {'A', 'B'}) {
    for (int i = 0; i < kEach; ++i) {
      std::string c = std::string(1, who) + std::to_string(i);
      // CODE comes back blank-padded to its 8-character width.
      c.resize(8, ' ');
      EXPECT_EQ(codes.count(c), 1u) << c;
    }
  }
  std::string bytes = test::readFile(env.at("T.dbf"));
  // 97 header bytes + 2001 × 15 + 1 EOF byte = 30113.
  EXPECT_EQ(bytes.size(), 32 + 64 + 1 + (2u * kEach + 1) * 15 + 1);
  EXPECT_EQ(bytes.back(), '\x1A');
  for (const char* idx : {"TCODE.ntx", "TQTY.ntx"}) {
    auto f = realFileSystem().open(env.at(idx), OpenAccess::Read);
    std::vector<NtxEntry> entries;
    auto faults = checkNtxStructure(*f, &entries);
    EXPECT_TRUE(faults.empty()) << idx << ": " << faults.front();
    EXPECT_EQ(entries.size(), 2u * kEach + 1) << idx;
  }
  ws.addIndex(env.at("TCODE"));
  // Finding the key and reading QTY 999 shows that the index entry points at the record B wrote
  // last.
  EXPECT_TRUE(ws.seek(Value("B999")));
  EXPECT_EQ(ws.field("QTY").num(), 999);
}

TEST(SharedTable, RecordLockHeldByAnotherProgram) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}, {"B", "2"}});
  // Only record 2's lock byte is held, so record 1 stays lockable.
  ForkedChild other = holdPosixLock(env.at("T.dbf"), locks::recordOffset(2), 1);
  ASSERT_TRUE(other.awaitReady());
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  EXPECT_TRUE(ws.recordLock());
  ws.go(2);
  EXPECT_FALSE(ws.recordLock());
  // The file lock is refused while the other process holds record 2's byte.
  EXPECT_FALSE(ws.fileLock());
  ws.setField("CODE", Value("X"));
  // The change is not allowed; the error names the table and the record.
  EXPECT_EQ(env.errors.last(), "Record not locked: T record 2");
  other.go();
  EXPECT_EQ(other.wait(), 0);
  // Once the child has exited, its POSIX lock is gone and both locks succeed.
  EXPECT_TRUE(ws.recordLock());
  EXPECT_TRUE(ws.fileLock());
}

TEST(SharedTable, FileLockHeldByAnotherProgram) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}});
  ForkedChild other = holdPosixLock(env.at("T.dbf"), locks::kFileOffset, locks::kFileLength);
  ASSERT_TRUE(other.awaitReady());
  auto& ws = *env.ws;
  ws.use(env.at("T"));
  // A held file-lock range blocks record locks too.
  EXPECT_FALSE(ws.recordLock());
  EXPECT_FALSE(ws.fileLock());
  // The append lock lies outside the file lock: the record is added but
  // cannot be locked, which the flag tells.
  EXPECT_FALSE(ws.append());
  EXPECT_TRUE(ws.netErr());
  // Record number 2 and a count of 2 show that the record was appended even though append returned
  // false.
  EXPECT_EQ(ws.recno(), 2u);
  EXPECT_EQ(ws.recCount(), 2u);
  other.go();
  EXPECT_EQ(other.wait(), 0);
}

TEST(SharedTable, OpenModesHeldByAnotherProcess) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}});
  // Runs twice: first with the child holding the table exclusively, then with it shared.
  for (OpenMode held : {OpenMode::Exclusive, OpenMode::Shared}) {
    ForkedChild other([&](const ForkedChild::Channel& ch) {
      Settings settings;
      test::RecordingErrors errors;
      VirtualClock clock;
      Workspace ws(realFileSystem(), settings, errors, clock);
      ws.use(env.at("T"), held);
      if (!ws.used()) return 2;
      ch.ready();
      ch.waitGo();
      return 0;
    });
    ASSERT_TRUE(other.awaitReady());
    auto& ws = *env.ws;
    // A shared open works beside a shared holder; an exclusive holder makes it fail with netErr
    // set.
    ws.use(env.at("T"), OpenMode::Shared);
    EXPECT_EQ(ws.used(), held == OpenMode::Shared);
    EXPECT_EQ(ws.netErr(), held == OpenMode::Exclusive);
    // An exclusive open is refused whichever mode the other process holds.
    ws.use(env.at("T"), OpenMode::Exclusive);
    EXPECT_FALSE(ws.used());
    EXPECT_TRUE(ws.netErr());
    other.go();
    EXPECT_EQ(other.wait(), 0);
    // Closing afterwards frees the table for the next round's child.
    ws.use(env.at("T"), OpenMode::Exclusive);
    EXPECT_TRUE(ws.used());
    ws.close();
  }
  // Open conflicts show only through netErr, never through the error handler.
  EXPECT_TRUE(env.errors.seen.empty()) << env.errors.last();
}

TEST(SharedTable, QuittingOnAnErrorStillWritesPendingChanges) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kFields, {{"A", "1"}});
  ForkedChild child([&](const ForkedChild::Channel&) {
    int devnull = ::open("/dev/null", O_WRONLY);  // the quit message is not this test's output
    ::dup2(devnull, 2);
    test::OtherWorkstation other;
    Workspace& ws = other.ws;
    ws.use(env.at("T"));
    // The lock is taken and the change is left unwritten, with no unlock before quitting.
    ws.recordLock();
    ws.setField("CODE", Value("PENDING"));
    // quitWithError ends the process with status 1, so return 0 is not reached.
    quitWithError(RtError("stop here"), {});
    return 0;
  });
  EXPECT_EQ(child.wait(), 1);
  env.ws->use(env.at("T"));
  // The padded value shows that the exit hook wrote the pending change before the child ended.
  EXPECT_EQ(env.ws->field("CODE"), Value("PENDING ")) << env.errors.last();
}

}  // namespace
}  // namespace pos
