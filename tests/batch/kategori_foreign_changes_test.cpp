// Other workstations change, add and re-index items while the job's pass
// runs: a code is decided on the record as the job's lock read it, a
// foreign change is never written back over, no item is read but under its
// lock, and every item is visited once.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/kategori_job.h"
#include "expected_codes.h"
#include "kategori_fixture.h"
#include "platform/table/lock_layout.h"

namespace pos::testing {
namespace {

// Another workstation on the same folder: its own workspace, its own open
// files, so its locks meet the job's as another program's would.
struct OtherWorkstation {
  OtherWorkstation() {
    settings.defaultOpenMode = OpenMode::Shared;
    ws.use("MASTPOS");
    ws.addIndex("MASTPOS1");
  }
  // Changes fields of a record under its record lock, as the suite does.
  void change(uint32_t recno, const std::vector<std::pair<std::string, std::string>>& values) {
    ws.go(recno);
    if (!ws.recordLock()) throw std::runtime_error("the other workstation found the record locked");
    for (const auto& [f, v] : values) ws.setField(f, Value(v));
    ws.unlock();
  }
  uint32_t append(const std::vector<std::pair<std::string, std::string>>& values) {
    if (!ws.append()) throw std::runtime_error("the other workstation could not append");
    for (const auto& [f, v] : values) ws.setField(f, Value(v));
    ws.unlock();
    return ws.recno();
  }
  void rebuildIndex() { ws.createIndex("MASTPOS1", "M_KODE"); }

  Settings settings;
  QuittingErrors errors;
  VirtualClock clock;
  Workspace ws{realFileSystem(), settings, errors, clock};
};

class KategoriForeignChanges : public KategoriFixture {
 protected:
  // Runs `act` just before the job's n-th lock attempt on a MASTPOS record
  // (counted per record), with the job's held index locks let go first, as
  // they go every 50 ms, so that a writer of the index gets in.
  void beforeItemLock(std::function<void(uint32_t recno, int nth)> act) {
    fs.beforeLock = [this, act, locks = std::map<uint32_t, int>()](const std::string& path,
                                                                   uint64_t offset) mutable {
      if (!path.ends_with("MASTPOS.dbf") || offset <= locks::kBase ||
          offset >= locks::kFileOffset + 1'000'000)
        return;
      const auto recno = uint32_t(offset - locks::kBase);
      ws.indexReadHolds().releaseAll();
      act(recno, ++locks[recno]);
    };
  }
  // Record writes of the job, by record number.
  std::map<uint32_t, int> writesByRecord() {
    const std::string bytes = fileBytes("MASTPOS.dbf");
    const size_t headerLen = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
    const size_t recLen = size_t(uint8_t(bytes[10])) | size_t(uint8_t(bytes[11])) << 8;
    std::map<uint32_t, int> out;
    for (const FsCall& c : fs.calls)
      if (c.op == "write" && c.path.ends_with("MASTPOS.dbf") && c.offset >= headerLen &&
          c.length == recLen && c.offset < locks::kBase)
        ++out[uint32_t((c.offset - headerLen) / recLen + 1)];
    return out;
  }
};

TEST_F(KategoriForeignChanges, AnItemEndsAsTheRulesGiveForItsValuesWhenItsLockWasTaken) {
  // G1 is a group the group rule names (9006), G2 is not (9999). Each item
  // is changed by the other workstation just before the job locks it.
  struct Case {
    TestItem item;
    std::string nama, group;
    std::string code;
    int writes;  // by the job
  };
  const std::vector<Case> cases = {
      {{"KAPAS BULAT", "G2", "8990000000001", "ABCD"}, "KAPAS BULAT", "G1", "9006", 1},
      {{"SINGLET BAYI", "G1", "8990000000002", "ABCD"}, "JB CREAM 50G", "G2", "9001", 1},
      {{"JB CREAM 50G", "G2", "8990000000003", "ABCD"}, "MAMAMIA POPOK M", "G1", "9002", 1},
      // The new values give the code the item has: nothing to write.
      {{"JB CREAM 50G", "G1", "8990000000004", "9999"}, "KAPAS BULAT", "G2", "9999", 0},
  };
  std::vector<TestItem> items;
  for (const auto& c : cases) items.push_back(c.item);
  writeShop(items, {{"G1", "SINGLET"}, {"G2", "SUSU FORMULA"}}, {});
  OtherWorkstation other;
  std::vector<int> changed(cases.size(), 0);
  beforeItemLock([&](uint32_t recno, int nth) {
    const Case& c = cases.at(recno - 1);
    if (nth != 1) return;
    other.change(recno, {{"M_NAMA", c.nama}, {"M_GROUP", c.group}});
    ++changed[recno - 1];
  });
  fs.calls.clear();
  script.type('x');
  script.type(13);
  MAIN(ctx);
  EXPECT_TRUE(errors.seen.empty());

  const RawTable after = table("MASTPOS");
  const auto writes = writesByRecord();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(changed[i], 1) << "record " << i + 1;
    EXPECT_EQ(after.get(i, "M_VEND"), c.code) << "record " << i + 1;
    // Nothing the other workstation wrote is lost.
    EXPECT_EQ(after.get(i, "M_NAMA").substr(0, c.nama.size()), c.nama) << "record " << i + 1;
    EXPECT_EQ(after.get(i, "M_GROUP").substr(0, c.group.size()), c.group) << "record " << i + 1;
    EXPECT_EQ(after.get(i, "M_URT"), c.item.urt) << "record " << i + 1;
    EXPECT_EQ(writes.count(uint32_t(i + 1)) ? writes.at(uint32_t(i + 1)) : 0, c.writes)
        << "record " << i + 1;
  }
}

TEST_F(KategoriForeignChanges, AppendsAndIndexRebuildsDuringThePass) {
  const std::vector<TestItem> items = {
      {"JB SATU", "G1", "1", "ABCD"},   {"JB DUA", "G2", "2", "ABCD"},
      {"JB TIGA", "G1", "3", "ABCD"},   {"JB EMPAT", "G2", "4", "ABCD"},
      {"JB LIMA", "G1", "5", "ABCD"},   {"JB ENAM", "G2", "6", "ABCD"}};
  const uint32_t n = uint32_t(items.size());
  writeShop(items, {{"G1", "SINGLET"}, {"G2", "SUSU FORMULA"}}, {});
  OtherWorkstation other;
  int itemLocks = 0;
  uint32_t appendedFirst = 0, appendedLater = 0;
  beforeItemLock([&](uint32_t, int) {
    ++itemLocks;
    if (itemLocks == 2)  // an item whose key comes after every other one
      appendedFirst = other.append(
          {{"M_KODE", "I9001"}, {"M_NAMA", "JB TUJUH"}, {"M_GROUP", "G1"}, {"M_VEND", "ABCD"}});
    if (itemLocks == 4) other.rebuildIndex();
    if (itemLocks == int(n)) {
      appendedLater = other.append(
          {{"M_KODE", "I9002"}, {"M_NAMA", "JB DELAPAN"}, {"M_GROUP", "G2"}, {"M_VEND", "ABCD"}});
      other.rebuildIndex();
    }
  });
  fs.calls.clear();
  script.type('x');
  script.type(13);
  const KategoriOutcome out = runKategori(ctx, {});
  ASSERT_TRUE(out.completed);
  ASSERT_EQ(appendedFirst, n + 1);
  ASSERT_EQ(appendedLater, n + 2);

  // No record of MASTPOS is read but one at a time (under its lock).
  const std::string bytes = fileBytes("MASTPOS.dbf");
  const size_t headerLen = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
  const size_t recLen = size_t(uint8_t(bytes[10])) | size_t(uint8_t(bytes[11])) << 8;
  for (const FsCall& c : fs.calls)
    if (c.op == "read" && c.path.ends_with("MASTPOS.dbf") && c.offset >= headerLen &&
        c.offset < locks::kBase) {
      EXPECT_EQ(c.length, recLen) << "a read at " << c.offset;
    }

  // Every item once, the appended ones too.
  std::map<uint32_t, int> locked;
  for (const FsCall& c : fs.calls)
    if (c.op == "lock" && c.ok && c.path.ends_with("MASTPOS.dbf") && c.offset > locks::kBase &&
        c.offset <= locks::kBase + n + 2 && c.length == locks::kRecordLength)
      ++locked[uint32_t(c.offset - locks::kBase)];
  std::map<uint32_t, int> once;
  for (uint32_t r = 1; r <= n + 2; ++r) once[r] = 1;
  EXPECT_EQ(locked, once);
  EXPECT_EQ(out.items, long(n + 2));
  const RawTable after = table("MASTPOS");
  EXPECT_EQ(storedCodes(after), expectedCodes(after, table("GROUP"), table("PETAKOD")));
}

}  // namespace
}  // namespace pos::testing
