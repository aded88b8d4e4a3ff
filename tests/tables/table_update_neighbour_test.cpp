// The update from a CSV file beside a workstation in another process that
// holds records under the suite's record locks and changes them: the update
// waits for the lock, decides on the record as the workstation left it,
// keeps the workstation's changes to the fields it does not write (and,
// given the dump it began from, to those it does), and the folder is sound
// afterwards.
#include <gtest/gtest.h>
#include <posconsole/posconsole.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>

#include "platform/os/file_system.h"
#include "shop/demo_shop.h"
#include "support/demo_shop_folder.h"
#include "shop/folder_care.h"
#include "support/forked_child.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class UpdateBesideAWorkstation : public ::testing::Test {
 protected:
  void SetUp() override {
    shop.emplace("neighbour", 30, 3);
    dir = shop->dir();
  }
  void TearDown() override { shop.reset(); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // M_SKU, M_NAMA, M_HJUAL, M_STOK of every record, prices of `raised` + 1000.
  std::string sheet(pos::Context& ctx, const std::string& name,
                    const std::vector<uint32_t>& raised) {
    auto t = pos::Table::open(ctx, path("MASTPOS"));
    EXPECT_TRUE(t) << t.status().message();
    t->setOrder("");
    std::string text = "M_SKU,M_NAMA,M_HJUAL,M_STOK\r\n";
    for (t->goTop(); !t->eof(); t->skip()) {
      double price = t->field("M_HJUAL")->num();
      for (uint32_t r : raised) price += r == t->recno() ? 1000 : 0;
      text += t->field("M_SKU")->str() + ",\"" + t->field("M_NAMA")->str() + "\"," +
              std::to_string(price) + "," + std::to_string(t->field("M_STOK")->num()) + "\r\n";
    }
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  std::optional<pos::test::DemoShopFolder> shop;
  fs::path dir;
};

TEST_F(UpdateBesideAWorkstation, WaitsForTheHeldRecordAndKeepsWhatTheWorkstationSaved) {
  auto rt = pos::makeAppRuntime(pos::AppOptions{});
  const std::string edited = sheet(rt->ctx, "edited.csv", {5, 6});
  double wanted5 = 0;
  {
    auto t = pos::Table::open(rt->ctx, path("MASTPOS"));
    t->go(5);
    wanted5 = t->field("M_HJUAL")->num() + 1000;
  }

  // The workstation: takes record 5, saves a new stock, price and name (a
  // key of MASTPOS2) while it keeps the lock, lets go when told.
  pos::test::ForkedChild workstation([&](const pos::test::ForkedChild::Channel& ch) {
    auto own = pos::makeAppRuntime(pos::AppOptions{});
    auto t = pos::Table::open(own->ctx, path("MASTPOS"));
    if (!t) return 1;
    t->go(5);
    auto lock = t->lockRecord(5s);
    if (!lock) return 2;
    t->setField("M_STOK", pos::Value(3));
    t->setField("M_HJUAL", pos::Value(111));
    t->setField("M_NAMA", pos::Value("AAA DIUBAH KASIR"));
    t->commit();  // written, still held
    ch.ready();
    ch.waitGo();
    lock->release();
    return 0;
  });
  ASSERT_TRUE(workstation.awaitReady());
  {
    auto t = pos::Table::open(rt->ctx, path("MASTPOS"));
    ASSERT_TRUE(t);
    pos::CsvUpdateOptions o{.keyField = "M_SKU", .fields = {"M_HJUAL"}, .maxWait = 30s};
    int waits = 0;
    o.onWait = [&](uint32_t recno, std::chrono::milliseconds) {
      EXPECT_EQ(recno, 5u);
      if (waits++ == 0) workstation.go();
    };
    auto done = pos::updateFromCsv(*t, edited, o);
    ASSERT_TRUE(done) << done.status().message();
    EXPECT_GE(waits, 1) << "the update did not wait for the held record";
    EXPECT_EQ(workstation.wait(), 0);
    EXPECT_TRUE(done->lockedOut.empty());
    EXPECT_TRUE(done->refused.empty());
    EXPECT_EQ(done->changed, 2u);
    t->go(5);
    EXPECT_EQ(t->field("M_STOK")->num(), 3) << "the workstation's stock stays";
    EXPECT_EQ(t->field("M_NAMA")->str().substr(0, 16), "AAA DIUBAH KASIR") << "and its name";
    EXPECT_EQ(t->field("M_HJUAL")->num(), wanted5)
        << "the row is applied after the workstation's save";
  }  // the table closed before the folder is examined
  rt.reset();
  const pos::FolderExamination exam = pos::examineFolder(pos::realFileSystem(), dir.string());
  for (const auto& f : exam.findings) ADD_FAILURE() << f.file << ": " << f.fault;
}

}  // namespace
