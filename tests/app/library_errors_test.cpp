// Every error a program meets through the library comes back to it as a
// result, whatever went wrong, and the process goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>

#include <posconsole/posconsole.h>

#include "platform/os/file_system.h"
#include "shop/demo_shop.h"
#include "support/demo_shop_folder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test gets a fresh demo shop folder and a runtime made from default options, with no shop
// folder opened, so tables are opened by full path.
class LibraryErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    shop.emplace("errors", 20, 7);
    dir = shop->dir();
    rt = pos::makeAppRuntime(pos::AppOptions{});
  }
  void TearDown() override {
    // The runtime, and with it any open table, goes before the shop folder.
    rt.reset();
    shop.reset();
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  // Opens the MASTPOS item table in shared mode, as a second program would.
  pos::Result<pos::Table> items() { return pos::Table::open(rt->ctx, path("MASTPOS")); }

  std::optional<pos::test::DemoShopFolder> shop;
  fs::path dir;
  std::unique_ptr<pos::AppRuntime> rt;
};

TEST_F(LibraryErrors, TablesThatCannotOpenSayWhichAndWhy) {
  {
    std::fstream f(path("GROUP.dbf"), std::ios::in | std::ios::out | std::ios::binary);
    // Writes 0x1A over the first byte, the mark KUNCI sets, so the open must refuse the table as
    // marked.
    f.put(char(0x1A));  // the suite's mark
  }
  struct Case {
    const char* table;
    pos::ErrorKind kind;
  } cases[] = {{"NOSUCH", pos::ErrorKind::MissingTable}, {"GROUP", pos::ErrorKind::MarkedTable}};
  for (const Case& c : cases) {
    auto t = pos::Table::open(rt->ctx, path(c.table));
    ASSERT_FALSE(t) << c.table;
    EXPECT_EQ(t.status().kind(), c.kind) << c.table << ": " << t.status().message();
    // The message must name the table it is about.
    EXPECT_NE(t.status().message().find(c.table), std::string::npos) << t.status().message();
  }
  // While one holder has the table exclusively, a shared open fails with TableInUse.
  auto exclusive = pos::Table::open(rt->ctx, path("MASTPOS"), {.exclusive = true});
  ASSERT_TRUE(exclusive) << exclusive.status().message();
  auto shared = items();
  ASSERT_FALSE(shared);
  EXPECT_EQ(shared.status().kind(), pos::ErrorKind::TableInUse);
}

TEST_F(LibraryErrors, FieldsOrdersAndLocksAnswerWithAStatus) {
  auto t = items();
  ASSERT_TRUE(t) << t.status().message();
  EXPECT_EQ(t->orders().front(), "MASTPOS1");
  // Field names match whatever their case; orders are reported upper case, as MASTPOS2 after
  // "mastpos2".
  EXPECT_TRUE(t->hasField("m_nama"));
  EXPECT_FALSE(t->hasField("NOSUCH"));
  EXPECT_EQ(t->field("NOSUCH").status().kind(), pos::ErrorKind::UnknownField);
  EXPECT_EQ(t->setOrder("NOSUCH").kind(), pos::ErrorKind::UnknownOrder);
  ASSERT_TRUE(t->setOrder("mastpos2"));
  EXPECT_EQ(t->order(), "MASTPOS2");
  // A write without the record's lock writes nothing.
  EXPECT_FALSE(t->setField("M_NAMA", pos::Value("X")));

  // A second open of the table is a second holder, as another program is.
  auto other = items();
  // Two opens in one process hold the table separately, so their locks conflict.
  ASSERT_TRUE(other) << other.status().message();
  auto held = t->lockRecord(1s);
  ASSERT_TRUE(held) << held.status().message();
  other->go(t->recno());
  // The record is already locked by t, so the short wait runs out with LockTimeout.
  auto refused = other->lockRecord(50ms);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.status().kind(), pos::ErrorKind::LockTimeout);
  auto appendHeld = t->lockAppend(1s);
  ASSERT_TRUE(appendHeld);
  // An append needs the append lock, which t holds.
  EXPECT_EQ(other->append(50ms).status().kind(), pos::ErrorKind::LockTimeout);
  held->release();
  appendHeld->release();
  // Once both locks are released the same record lock succeeds.
  EXPECT_TRUE(other->lockRecord(50ms)) << "the lock is free once released";
}

TEST_F(LibraryErrors, SeeksAreExactOrByPrefixAndNothingFindsNothing) {
  auto t = items();
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->goTop());
  const std::string code = t->field("M_SKU")->str();
  ASSERT_FALSE(code.empty());
  EXPECT_TRUE(t->seekExact(pos::Value(code)));
  EXPECT_EQ(t->field("M_SKU")->str(), code);
  // A three-character prefix of an existing code finds a record by prefix but not exactly.
  EXPECT_TRUE(t->seekPrefix(pos::Value(code.substr(0, 3))));
  EXPECT_FALSE(t->seekExact(pos::Value(code.substr(0, 3))));
  // An empty key finds nothing and leaves the table at end of file.
  EXPECT_FALSE(t->seekPrefix(pos::Value(std::string())));
  EXPECT_TRUE(t->eof());
}

TEST_F(LibraryErrors, RoutinesAnswerWithAResult) {
  // A routine of the program's own that takes its argument as text.
  rt->ctx.routines->add("UPPERTEXT", [](pos::Context&, const pos::Args& a) -> pos::Value {
    // str() on a non-text argument is what makes the 12 below fail with WrongArgument.
    return pos::Value(pos::arg(a, 0).str());
  });
  struct Case {
    const char* routine;
    pos::Args args;
    pos::ErrorKind kind;
  } cases[] = {
      {"NOSUCHROUTINE", {}, pos::ErrorKind::UnknownRoutine},
      {"UPPERTEXT", {pos::Value(12)}, pos::ErrorKind::WrongArgument},
      {"MESS", {pos::Value("a key is needed")}, pos::ErrorKind::NoKey},
  };
  for (const Case& c : cases) {
    auto r = rt->call(c.routine, c.args);
    ASSERT_FALSE(r) << c.routine;
    EXPECT_EQ(r.status().kind(), c.kind) << c.routine << ": " << r.status().message();
  }
  // A window routine finds NO_LYR declared by the runtime.
  EXPECT_TRUE(rt->ctx.vars.exists("NO_LYR"));
}

TEST(LibraryVersion, MacrosAndLibraryAgree) {
  char v[32];
  // Builds "major.minor.patch" from the three macros to match the library's version text.
  std::snprintf(v, sizeof v, "%d.%d.%d", POSCONSOLE_VERSION_MAJOR, POSCONSOLE_VERSION_MINOR,
                POSCONSOLE_VERSION_PATCH);
  EXPECT_STREQ(pos::version(), v);
}

}  // namespace
