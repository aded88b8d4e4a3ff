// Tables and indexes that disagree with themselves: every read and write
// stays within the records the header counts, and the damage is an error
// naming the file, never blank records, a grown file or an endless walk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dbf_fixture.h"
#include "platform/table/dbf/dbf_header.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::TableEnv;

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void putBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes v at byte offset at in the byte order writeU32 uses, so the damaged header reads back as
// the parser would read it.
void put32(std::string& b, size_t at, uint32_t v) {
  writeU32(reinterpret_cast<unsigned char*>(b.data()) + at, v);
}

const std::vector<test::FieldSpec> kItem = {{"CODE", 'C', 6}, {"NAME", 'C', 10}};

// Codes are 100000 + (i * 37) % 1000, e.g. i = 3 gives 100111; since 37 and 1000 share no factor,
// the codes stay distinct for n up to 1000.
std::vector<test::RowSpec> rows(int n) {
  std::vector<test::RowSpec> out;
  for (int i = 0; i < n; ++i) out.push_back({std::to_string(100000 + (i * 37) % 1000), "N"});
  return out;
}

TEST(DamagedTable, CountsTheFileCannotHoldAreRefusedOnOpen) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(10));
  const std::string good = bytesOf(env.at("T.dbf"));
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* mentions;
  } cases[] = {
      {"count larger than the records", [](std::string& b) { put32(b, 4, 12); },
       "the header counts 12 records but the file holds 10"},
      {"count 0x7FFFFFFF", [](std::string& b) { put32(b, 4, 0x7FFFFFFF); },
       "the header counts 2147483647 records but the file holds 10"},
      {"last record cut short", [](std::string& b) { b.resize(b.size() - 1 - 4); },
       "the header counts 10 records but the file holds 9"},
  };
  // Each case starts from the good bytes, so only one damage is present at a time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    c.damage(b);
    putBytes(env.at("T.dbf"), b);
    env.errors.seen.clear();
    EXPECT_THROW(env.ws->use(env.at("T")), RtError);
    EXPECT_FALSE(env.ws->used());
    ASSERT_EQ(env.errors.seen.size(), 1u);
    const RtError& e = env.errors.seen[0];
    EXPECT_TRUE(e.damagedFile);
    EXPECT_NE(e.description.find(env.at("T.dbf")), std::string::npos) << e.description;
    EXPECT_NE(e.description.find(c.mentions), std::string::npos) << e.description;
    // The open that refuses the table must leave its bytes exactly as damaged.
    EXPECT_EQ(bytesOf(env.at("T.dbf")), b);
  }
}

// Another program raises the count past the file while we have it open:
// the end of the table is met with an error, not with blank records.
TEST(DamagedTable, ACountRaisedPastTheFileLaterIsAnErrorToo) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(3));
  env.ws->use(env.at("T"));
  std::string b = bytesOf(env.at("T.dbf"));
  put32(b, 4, 50);
  auto f = realFileSystem().open(env.at("T.dbf"), OpenAccess::ReadWrite);
  // Only the four count bytes at offset 4 go out through a second handle, the rest of the file
  // stays as written, and the workspace already holds the table open.
  f->writeAt(4, b.data() + 4, 4);
  env.ws->go(3);
  env.ws->skip(1);
  ASSERT_FALSE(env.errors.seen.empty());
  EXPECT_TRUE(env.errors.seen.back().damagedFile);
  EXPECT_NE(env.errors.last().find("counts 50 records"), std::string::npos) << env.errors.last();
}

TEST(DamagedIndex, AnEntryBeyondTheTableIsAnErrorNamingTheIndexAndNothingGrows) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(200));
  env.ws->use(env.at("T"));
  env.ws->createIndex(env.at("TCODE"), "CODE");
  env.ws->close();
  // The last entry of the root leaf or page points far beyond the table.
  std::string ntx = bytesOf(env.at("TCODE.ntx"));
  // The root page offset is read from byte 4 of the index, and the slot read from that page places
  // the entry whose record number is set to 1,000,000.
  const uint32_t root = readU32(reinterpret_cast<const unsigned char*>(ntx.data()) + 4);
  const auto* page = reinterpret_cast<const unsigned char*>(ntx.data()) + root;
  const uint16_t slot = readU16(page + 2);
  put32(ntx, root + slot + 4, 1'000'000);
  putBytes(env.at("TCODE.ntx"), ntx);
  // Taken before the walk so that the check after the commit can show no write went past the end
  // of the table.
  const auto tableSize = std::filesystem::file_size(env.at("T.dbf"));

  env.ws->use(env.at("T"));
  env.ws->addIndex(env.at("TCODE"));
  env.errors.seen.clear();
  // Stops at the first reported error; each record it locks gets NAME changed, so the commit would
  // write any record the bad entry led to.
  for (env.ws->goTop(); !env.ws->eof() && env.errors.seen.empty(); env.ws->skip(1)) {
    if (env.ws->recordLock()) env.ws->setField("NAME", Value("X"));
  }
  env.ws->commit();
  ASSERT_FALSE(env.errors.seen.empty());
  EXPECT_TRUE(env.errors.seen[0].damagedFile);
  EXPECT_NE(env.errors.seen[0].description.find("TCODE.ntx: entry for record 1000000"),
            std::string::npos)
      << env.errors.seen[0].description;
  EXPECT_EQ(std::filesystem::file_size(env.at("T.dbf")), tableSize);
  // The structure check finds the same before any write.
  env.errors.seen.clear();
  // The structure check must report the bad entry on its own, without a walk or a write, citing
  // the table's count of 200.
  EXPECT_THROW(env.ws->verifyIndexes(), RtError);
  ASSERT_EQ(env.errors.seen.size(), 1u);
  EXPECT_NE(env.errors.last().find("beyond the table's 200 records"), std::string::npos)
      << env.errors.last();
}

TEST(DamagedIndex, AKeyExpressionThatDoesNotFitTheTableIsRefusedOnOpen) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(5));
  env.ws->use(env.at("T"));
  env.ws->createIndex(env.at("TCODE"), "CODE");
  const std::string good = bytesOf(env.at("TCODE.ntx"));
  // NAME is a real field but 10 wide against CODE's 6, NOSUCH is no field of kItem and CODE+NAME
  // joins both; each replaces the key the index was built on.
  for (const char* expr : {"NAME", "NOSUCH", "CODE+NAME"}) {
    SCOPED_TRACE(expr);
    std::string b = good;
    // The key expression is held from byte 22 of the index header; zeroing 256 bytes there first
    // leaves no trace of "CODE" after a shorter name.
    std::memset(b.data() + 22, 0, 256);
    std::memcpy(b.data() + 22, expr, std::strlen(expr));
    putBytes(env.at("TCODE.ntx"), b);
    env.errors.seen.clear();
    // Drops the indexes from the case before, so order() == 0 shows this refused addIndex left no
    // order set.
    env.ws->clearIndexes();
    env.ws->addIndex(env.at("TCODE"));
    ASSERT_EQ(env.errors.seen.size(), 1u);
    EXPECT_TRUE(env.errors.seen[0].damagedFile);
    EXPECT_NE(env.errors.last().find("TCODE.ntx"), std::string::npos) << env.errors.last();
    EXPECT_EQ(env.ws->order(), 0);
  }
}

TEST(CreateIndex, NeverWritesOverATable) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(5));
  test::writeDbf(env.at("OTHER.dbf"), kItem, rows(2));
  // A table under an index's name, as a copy gone wrong leaves it.
  std::filesystem::copy_file(env.at("OTHER.dbf"), env.at("LOOKS.ntx"));
  const std::string t = bytesOf(env.at("T.dbf")), other = bytesOf(env.at("OTHER.dbf"));
  env.ws->use(env.at("T"));
  // The table itself, the other table named in different letter case, and a bare name whose .ntx
  // file holds a table; each create must report one error.
  for (const std::string& name : {env.at("T.dbf"), env.at("other.DBF"), env.at("LOOKS")}) {
    SCOPED_TRACE(name);
    env.errors.seen.clear();
    env.ws->createIndex(name, "CODE");
    ASSERT_EQ(env.errors.seen.size(), 1u);
  }
  EXPECT_EQ(bytesOf(env.at("T.dbf")), t);
  EXPECT_EQ(bytesOf(env.at("OTHER.dbf")), other);
  EXPECT_EQ(bytesOf(env.at("LOOKS.ntx")), other);
}

TEST(CreateIndex, AnIndexOnAnotherKeyIsReplacedOnlyWhenAsked) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(5));
  env.ws->use(env.at("T"));
  env.ws->createIndex(env.at("I"), "CODE");
  const std::string before = bytesOf(env.at("I.ntx"));
  env.ws->createIndex(env.at("I"), "NAME", false);
  EXPECT_NE(env.errors.last().find("needs --force"), std::string::npos) << env.errors.last();
  EXPECT_EQ(bytesOf(env.at("I.ntx")), before);
  env.errors.seen.clear();
  // Letter case and surrounding spaces do not make a different key, so this needs no force; the
  // forced NAME create after it replaces the file without an error.
  env.ws->createIndex(env.at("I"), " code ", false);  // the same key
  env.ws->createIndex(env.at("I"), "NAME", true);
  EXPECT_TRUE(env.errors.seen.empty()) << env.errors.last();
}

TEST(ErrorNote, IsAddedToEveryErrorWhileSet) {
  TableEnv env;
  env.ws->setErrorNote([] { return std::string("12 items changed"); });
  // Errors are answered with Default, so the failed use() returns instead of throwing and the test
  // can read the message.
  env.errors.answerDefault = true;
  env.ws->use(env.at("MISSING"));
  EXPECT_NE(env.errors.last().find("MISSING.dbf\n12 items changed"), std::string::npos)
      << env.errors.last();
  env.ws->setErrorNote({});
  env.ws->use(env.at("MISSING"));
  EXPECT_EQ(env.errors.last().find("items changed"), std::string::npos);
}

TEST(ErrorNote, ANoteForSomeErrorsOnly) {
  TableEnv env;
  env.ws->setErrorNoteFor([&](const RtError& e) -> std::string {
    // Adds a note only to the missing-alias error and only while no table is in use; for any other
    // error the empty string adds nothing.
    if (e.description != "Alias does not exist" || env.ws->anyUsed()) return {};
    return "no shop is open";
  });
  env.errors.answerDefault = true;
  env.ws->use(env.at("MISSING"));
  EXPECT_EQ(env.errors.last().find("no shop is open"), std::string::npos) << env.errors.last();
  // The alias error offers no Default, so the test's answer quits with an exception, and the note
  // must still be in the text.
  EXPECT_THROW(env.ws->select("Mastpos"), RtError);  // no Default for it: the test's Quit
  EXPECT_NE(env.errors.last().find("Alias does not exist\nno shop is open"), std::string::npos)
      << env.errors.last();
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// Records changed behind the index's back (a program that did not update
// it): a walk in index order still visits each entry once, both ways.
TEST(DamagedIndex, KeysThatDisagreeWithTheRecordsCannotMakeAWalkEndless) {
  TableEnv env;
  test::writeDbf(env.at("T.dbf"), kItem, rows(300));
  env.ws->use(env.at("T"));
  env.ws->createIndex(env.at("TCODE"), "CODE");
  env.ws->close();
  // All 300 CODE fields are set to one value that sorts before every index key, then to one that
  // sorts after them, so the records disagree with every entry.
  for (const char* code : {"000000", "999999"}) {
    SCOPED_TRACE(code);
    {
      auto f = realFileSystem().open(env.at("T.dbf"), OpenAccess::ReadWrite);
      std::string b = bytesOf(env.at("T.dbf"));
      const auto* p = reinterpret_cast<const unsigned char*>(b.data());
      const uint16_t headerLength = readU16(p + 8), recordLength = readU16(p + 10);
      // Field data starts one byte into each record, after the flag byte, as the CODE offset of 1
      // in the codec tests shows.
      for (uint32_t r = 0; r < 300; ++r) f->writeAt(headerLength + r * recordLength + 1, code, 6);
    }
    env.ws->use(env.at("T"));
    env.ws->addIndex(env.at("TCODE"));
    int forward = 0, backward = 0;
    // Capped at 3000 steps so a walk that never ends fails the count instead of hanging the test.
    for (env.ws->goTop(); !env.ws->eof() && forward < 3000; env.ws->skip(1)) ++forward;
    for (env.ws->goBottom(); !env.ws->bof() && backward < 3000; env.ws->skip(-1)) ++backward;
    EXPECT_EQ(forward, 300);
    EXPECT_EQ(backward, 300);
    env.ws->close();
  }
}

}  // namespace
}  // namespace pos
