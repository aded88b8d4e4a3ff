// Every program against every kind of damage: each ends within its deadline
// with status 1 and a message naming the damaged file, and leaves every byte
// of the folder as it was (index B aside, which the job rebuilds anyway).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "program_run.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::runProgram;

// Reads the whole file in binary mode; an unopened file yields an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Little-endian: going from byte 3 down to byte 0, bytes 01 02 03 04 at `at` read as 0x04030201.
uint32_t get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
uint16_t get16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}
// The inverse of get32, lowest byte first; the string must already be long enough.
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}

// Offset in the file of item i of the page at `page` (through the offset array).
size_t itemAt(const std::string& ntx, uint32_t page, int i) {
  return page + get16(ntx, page + 2 + 2 * i);
}
// The root page offset is the 32-bit value at byte 4.
uint32_t root(const std::string& ntx) { return get32(ntx, 4); }

// One shop for all cases, copied afresh for each.
class DamageTable : public ::testing::Test {
 protected:
  // Runs once per suite: dbftool builds a 400-item demo shop in a folder named after the process
  // id, and the suite cannot go on unless that returns status 0.
  static void SetUpTestSuite() {
    template_ = fs::temp_directory_path() / ("posdamage-" + std::to_string(::getpid()));
    fs::remove_all(template_);
    fs::create_directories(template_);
    auto r = runProgram(template_.string(), {"dbftool", "demo", ".", "--items", "400"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() { fs::remove_all(template_); }

  // Removing the folder before copying lets the table loops call SetUp again within one test and
  // start from the template's bytes each time.
  void SetUp() override {
    dir_ = template_.string() + "-case";
    fs::remove_all(dir_);
    fs::copy(template_, dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every file of the folder but B.ntx, by name.
  std::map<std::string, std::string> snapshot() const {
    // B.ntx is left out because the job rebuilds it; a subfolder is recorded as "<folder>" so a
    // table replaced by a folder still takes part in the comparison.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name == "B.ntx") continue;
      out[name] = e.is_regular_file() ? readAll(e.path()) : "<folder>";
    }
    return out;
  }

  static inline fs::path template_;
  std::string dir_;
};

using Bytes = std::string;
// apply edits the file's bytes in memory; the test writes them back before running anything.
struct Damage {
  const char* name;
  const char* file;  // the damaged file, as the messages must name it
  std::function<void(Bytes&)> apply;
};

// Patches the dBase header fields: the 32-bit record count at byte 4, the 16-bit header length at
// 8 and the 16-bit record length at 10, or cuts the file short.
const Damage kTableDamage[] = {
    {"record length one more than the fields", "MASTPOS.dbf",
     [](Bytes& b) { put16(b, 10, get16(b, 10) + 1); }},
    {"header length one more than the field list", "MASTPOS.dbf",
     [](Bytes& b) { put16(b, 8, get16(b, 8) + 1); }},
    {"count larger than the file", "MASTPOS.dbf", [](Bytes& b) { put32(b, 4, get32(b, 4) + 3); }},
    {"count 0x7FFFFFFF", "MASTPOS.dbf", [](Bytes& b) { put32(b, 4, 0x7FFFFFFF); }},
    {"last record cut short", "MASTPOS.dbf", [](Bytes& b) { b.resize(b.size() - 1 - 20); }},
    {"cut inside the header", "MASTPOS.dbf", [](Bytes& b) { b.resize(100); }},
    {"unknown version byte", "MASTPOS.dbf", [](Bytes& b) { b[0] = 0x30; }},
    {"another field renamed M_VEND, in lower case", "MASTPOS.dbf",
     [](Bytes& b) {
       // Field descriptors are 32 bytes each, starting at 32; if the first is already M_VEND, the
       // second is renamed instead, so the lower-case name lands on some other field.
       size_t at = 32;
       if (b.compare(at, 7, std::string("M_VEND\0", 7)) == 0) at += 32;
       // The 11-byte name slot is refilled with m_vend and NUL padding.
       b.replace(at, 11, std::string("m_vend\0\0\0\0\0", 11));
     }},
    {"count larger than the file", "GROUP.dbf", [](Bytes& b) { put32(b, 4, get32(b, 4) + 1); }},
    {"record length one more than the fields", "GROUP.dbf",
     [](Bytes& b) { put16(b, 10, get16(b, 10) + 1); }},
    {"last record cut short", "PETAKOD.dbf", [](Bytes& b) { b.resize(b.size() - 5); }},
};

// Each edit starts from the root offset at byte 4. The first 32-bit word of an item is its child
// page, and 0 marks a leaf. The next word is the record the entry points to.
const Damage kIndexDamage[] = {
    {"entry for a record beyond the table", "MASTPOS1.ntx",
     [](Bytes& b) {
       // The first entry of the first leaf.
       uint32_t page = root(b);
       while (get32(b, itemAt(b, page, 0)) != 0) page = get32(b, itemAt(b, page, 0));
       // Five million is far past the 400 records of the demo table.
       put32(b, itemAt(b, page, 0) + 4, 5'000'000);
     }},
    {"child page beyond the end of the file", "MASTPOS1.ntx",
     [](Bytes& b) { put32(b, itemAt(b, root(b), 1), 0x00FFFC00); }},
    {"page reached from two parents", "MASTPOS1.ntx",
     [](Bytes& b) { put32(b, itemAt(b, root(b), 1), get32(b, itemAt(b, root(b), 0))); }},
    {"a cycle back to the root", "MASTPOS1.ntx",
     [](Bytes& b) { put32(b, itemAt(b, root(b), 0), root(b)); }},
    {"a record with two entries", "MASTPOS1.ntx",
     [](Bytes& b) {
       uint32_t page = root(b);
       while (get32(b, itemAt(b, page, 0)) != 0) page = get32(b, itemAt(b, page, 0));
       // Copies item 0's record into item 1 of the same leaf, so one record is indexed twice.
       put32(b, itemAt(b, page, 1) + 4, get32(b, itemAt(b, page, 0) + 4));
     }},
    {"expression that does not fit the key size", "MASTPOS1.ntx",
     [](Bytes& b) { std::memcpy(b.data() + 22, "M_NAMA\0", 7); }},
    {"expression naming no field", "MASTPOS1.ntx",
     [](Bytes& b) { std::memcpy(b.data() + 22, "M_NOPE\0", 7); }},
    {"header of a rebuild cut short", "MASTPOS1.ntx", [](Bytes& b) { put16(b, 0, 0); }},
    {"root beyond the file", "MASTPOS1.ntx", [](Bytes& b) { put32(b, 4, 0x10000000); }},
    {"entry for a record beyond the table", "GROUP.ntx",
     [](Bytes& b) { put32(b, itemAt(b, root(b), 0) + 4, 100'000); }},
    {"expression that does not fit the key size", "GROUP.ntx",
     [](Bytes& b) { std::memcpy(b.data() + 22, "G_NAMA\0", 7); }},
};

// The unsigned char cast keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "MASTPOS1.ntx" gives "MASTPOS1"; a name without a dot comes back whole.
std::string stem(const std::string& file) { return file.substr(0, file.find('.')); }

// The table an index belongs to in the demo shop.
std::string tableOf(const std::string& ntx) { return ntx == "GROUP.ntx" ? "GROUP" : "MASTPOS"; }

// The caller takes `before` after the damage is written. `after` is compared name by name, then by
// count, so a lost, changed or added file each fails.
void expectRefused(const std::string& dir, const std::vector<std::string>& argv,
                   const std::string& file, const std::map<std::string, std::string>& before,
                   const std::function<std::map<std::string, std::string>()>& snapshot) {
  std::string cmd;
  for (const auto& a : argv) cmd += a + " ";
  SCOPED_TRACE(cmd);
  auto r = runProgram(dir, argv);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1) << r.err;
  // Case-insensitive, so a message that says "mastpos.dbf" still names the file.
  EXPECT_NE(lower(r.err).find(lower(file)), std::string::npos) << r.err;
  // A refusal must arrive as a handled error, not as output containing "terminate".
  EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  auto after = snapshot();
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name << " is gone";
    EXPECT_TRUE(it->second == bytes) << name << " changed";
  }
  EXPECT_EQ(after.size(), before.size());
}

// The fixture's SetUp runs only once per TEST_F, so it is called again for each damage to give
// each case an undamaged copy.
TEST_F(DamageTable, DamagedTablesStopEveryProgram) {
  for (const Damage& d : kTableDamage) {
    SCOPED_TRACE(std::string(d.file) + ": " + d.name);
    SetUp();
    Bytes b = readAll(fs::path(dir_) / d.file);
    d.apply(b);
    writeAll(fs::path(dir_) / d.file, b);
    const auto before = snapshot();
    auto snap = [&] { return snapshot(); };
    const std::string t = stem(d.file);
    // PETAKOD has no index paired with it here, so the check command is skipped for it.
    const std::string index = t == "MASTPOS" ? "MASTPOS1" : t == "GROUP" ? "GROUP" : "";
    expectRefused(dir_, {"kategori", "--unattended"}, d.file, before, snap);
    expectRefused(dir_, {"kategori", "--dry-run"}, d.file, before, snap);
    expectRefused(dir_, {"dbftool", "info", t}, d.file, before, snap);
    expectRefused(dir_, {"dbftool", "dump", t}, d.file, before, snap);
    if (!index.empty()) expectRefused(dir_, {"dbftool", "check", t, index}, d.file, before, snap);
  }
}

TEST_F(DamageTable, DamagedIndexesStopEveryProgram) {
  for (const Damage& d : kIndexDamage) {
    SCOPED_TRACE(std::string(d.file) + ": " + d.name);
    SetUp();
    Bytes b = readAll(fs::path(dir_) / d.file);
    d.apply(b);
    writeAll(fs::path(dir_) / d.file, b);
    const auto before = snapshot();
    auto snap = [&] { return snapshot(); };
    // Each index is checked against its own table: GROUP.ntx against GROUP, the MASTPOS indexes
    // against MASTPOS.
    const std::string t = tableOf(d.file), index = stem(d.file);
    expectRefused(dir_, {"kategori", "--unattended"}, d.file, before, snap);
    expectRefused(dir_, {"kategori", "--dry-run"}, d.file, before, snap);
    expectRefused(dir_, {"dbftool", "dump", t, "--index", index}, d.file, before, snap);
    expectRefused(dir_, {"dbftool", "check", t, index}, d.file, before, snap);
  }
}

// Replaces the table with an empty folder. Both kategori runs must meet every expectRefused check,
// while dbftool info and dump only need a nonzero status and the file's name.
TEST_F(DamageTable, TableThatIsAFolderStopsEveryProgram) {
  fs::remove(fs::path(dir_) / "MASTPOS.dbf");
  fs::create_directory(fs::path(dir_) / "MASTPOS.dbf");
  const auto before = snapshot();
  auto snap = [&] { return snapshot(); };
  expectRefused(dir_, {"kategori", "--unattended"}, "MASTPOS.dbf", before, snap);
  expectRefused(dir_, {"kategori", "--dry-run"}, "MASTPOS.dbf", before, snap);
  for (const char* cmd : {"info", "dump"}) {
    auto r = runProgram(dir_, {"dbftool", cmd, "MASTPOS"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("MASTPOS.dbf"), std::string::npos) << r.err;
  }
}

// Index B is rebuilt at every start of the job, so its damage is mended.
TEST_F(DamageTable, TheJobMendsIndexB) {
  // The first job run makes sure B.ntx exists before it is damaged.
  ASSERT_EQ(runProgram(dir_, {"kategori", "--unattended"}).status, 0);
  Bytes b = readAll(fs::path(dir_) / "B.ntx");
  // Points item 0 of the root back at the root, a cycle that check must report with status 1.
  put32(b, itemAt(b, root(b), 0), root(b));
  writeAll(fs::path(dir_) / "B.ntx", b);
  auto check = runProgram(dir_, {"dbftool", "check", "PETAKOD", "B"});
  EXPECT_EQ(check.status, 1);
  // The job must succeed anyway, and the index it leaves must pass check.
  auto job = runProgram(dir_, {"kategori", "--unattended"});
  EXPECT_EQ(job.status, 0) << job.err;
  EXPECT_EQ(runProgram(dir_, {"dbftool", "check", "PETAKOD", "B"}).status, 0);
}

}  // namespace
}  // namespace pos
