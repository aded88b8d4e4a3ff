// A table changed from a CSV file (posconsole/table_update.h), the table
// handle's record values and the CSV reader: a file with a mistake changes
// nothing, only fields that differ are written under each record's lock,
// the dump the edit began from keeps another program's changes, every
// index stays sound. A second process that holds and changes records meanwhile
// is in table_update_neighbour_test.cpp.
#include <gtest/gtest.h>
#include <posconsole/posconsole.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <map>

#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/context.h"
#include "platform/table/workspace.h"
#include "shop/csv_rows.h"
#include "shop/demo_shop.h"
#include "support/demo_shop_folder.h"
#include "shop/folder_care.h"
#include "support/counting_file_system.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// --- the CSV reader

TEST(CsvRows, ReadsWhatDumpAndSpreadsheetsWrite) {
  // One input text with the rows and the separator the reader should detect for it.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> rows;
    char separator;
  };
  const std::vector<Case> cases = {
      {"dump's CRLF",
       "RECNO,DEL,A\r\n1,,x\r\n2,*,y\r\n",
       {{"RECNO", "DEL", "A"}, {"1", "", "x"}, {"2", "*", "y"}},
       ','},
      {"LF, no end", "A,B\n1,2", {{"A", "B"}, {"1", "2"}}, ','},
      {"quotes, a comma and a line end inside",
       "A,B\n\"x, \"\"y\"\"\",\"1\n2\"\n",
       {{"A", "B"}, {"x, \"y\"", "1\n2"}},
       ','},
      {"byte-order mark and semicolons",
       "\xEF\xBB\xBF"
       "A;B\r\n1,5;2\r\n",
       {{"A", "B"}, {"1,5", "2"}},
       ';'},
      {"tabs", "A\tB\n1\t2\n", {{"A", "B"}, {"1", "2"}}, '\t'},
      {"empty lines skipped, empty fields kept",
       "A,B\n\n,\n\r\n3,\n",
       {{"A", "B"}, {"", ""}, {"3", ""}},
       ','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must parse with all its quotes closed.
    const pos::CsvRows got = pos::parseCsv(c.text);
    EXPECT_EQ(got.separator, c.separator);
    EXPECT_EQ(got.unclosedQuoteLine, 0u);
    ASSERT_EQ(got.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(got.rows[i].fields, c.rows[i]) << "row " << i;
  }
  const pos::CsvRows lines = pos::parseCsv("A\n\"1\n2\"\n3\n");
  ASSERT_EQ(lines.rows.size(), 3u);
  EXPECT_EQ(lines.rows[2].line, 4u) << "a row's line counts the line end inside quotes";
  EXPECT_EQ(pos::parseCsv("A\n1\n\"open\n").unclosedQuoteLine, 3u);
}

// --- the table handle and the update on a demo shop

class TableUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo folder has 20 MASTPOS records, and the row and record counts below depend on that.
    shop.emplace("update", 20, 7);
    dir = shop->dir();
    rt = pos::makeAppRuntime(pos::AppOptions{});
  }
  // The runtime is released before the shop folder, in reverse order of SetUp.
  void TearDown() override {
    rt.reset();
    shop.reset();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  pos::Table items() {
    auto t = pos::Table::open(rt->ctx, path("MASTPOS"));
    // Throwing makes a failed open end the test instead of returning an empty handle.
    if (!t) throw std::runtime_error(t.status().message());
    return std::move(*t);
  }
  // A CSV file of these columns of every record, as dump --csv writes them
  // (stored text); `edit` changes a row's cells by column name.
  std::string dump(
      const std::string& name, const std::vector<std::string>& columns,
      const std::function<void(uint32_t, std::map<std::string, std::string>&)>& edit = {}) {
    pos::Table t = items();
    // No order means record order, so the rows follow the record numbers.
    t.setOrder("");
    std::string text = "RECNO";
    for (const auto& c : columns) text += "," + c;
    text += "\r\n";
    for (t.goTop(); !t.eof(); t.skip()) {
      std::map<std::string, std::string> row;
      for (const auto& c : columns) {
        const pos::Value v = *t.field(c);
        // Numbers go through std::to_string with six decimals, dates through toDtos, and
        // everything else as the stored text with its padding.
        row[c] = v.isNumber() ? std::to_string(v.num())
                 : v.isDate() ? pos::toDtos(v.date())
                              : v.str();
      }
      // The edit sees the row after it is formatted and before it is written, keyed by column
      // name.
      if (edit) edit(t.recno(), row);
      text += std::to_string(t.recno());
      for (const auto& c : columns) text += "," + row[c];
      text += "\r\n";
    }
    write(name, text);
    return path(name);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  // Opens a new handle for each call, so the value comes from a fresh read of the record.
  pos::Value at(uint32_t recno, const std::string& field) {
    pos::Table t = items();
    t.go(recno);
    return *t.field(field);
  }
  std::string allBytes() {
    std::ifstream f(path("MASTPOS.dbf"), std::ios::binary);
    // The whole .dbf file, for byte-for-byte comparisons before and after an update.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void expectSound() {
    const pos::FolderExamination exam = pos::examineFolder(pos::realFileSystem(), dir.string());
    // Every finding of the folder examination is reported as its own failure.
    for (const auto& f : exam.findings) ADD_FAILURE() << f.file << ": " << f.fault;
  }

  std::optional<pos::test::DemoShopFolder> shop;
  fs::path dir;
  std::unique_ptr<pos::AppRuntime> rt;
};

TEST_F(TableUpdate, ValuesAreEveryFieldDecodedInFieldOrder) {
  pos::Table t = items();
  ASSERT_TRUE(t.go(3));
  auto values = t.values();
  ASSERT_TRUE(values) << values.status().message();
  const auto fields = t.fields();
  ASSERT_EQ(values->size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ((*values)[i], *t.field(fields[i].name)) << fields[i].name;
  // Index 5 is M_HJUAL and index 10 is M_TGL in this table's field order.
  EXPECT_TRUE((*values)[5].isNumber()) << "M_HJUAL, N 12,2";
  EXPECT_TRUE((*values)[10].isDate()) << "M_TGL";
  // Going past the last of 20 records still succeeds and leaves the handle at eof.
  ASSERT_TRUE(t.go(99));
  EXPECT_TRUE(t.eof());
}

TEST_F(TableUpdate, GoThenLockReadsTheRecordOnceUnderTheLock) {
  pos::testing::CountingFileSystem counted(pos::realFileSystem());
  pos::SteadyClock clock;
  // The handler always answers Quit.
  struct Throw : pos::ErrorHandler {
    pos::ErrorChoice decide(const pos::Error&) override { return pos::ErrorChoice::Quit; }
  } errors;
  pos::Context ctx;
  // The workspace is built by hand over the counting file system so that every read of MASTPOS.dbf
  // is recorded.
  pos::Workspace ws(counted, ctx.settings, errors, clock);
  ctx.clock = &clock;
  ctx.errors = &errors;
  ctx.tables = &ws;
  ctx.fs = &counted;
  {
    auto t = pos::Table::open(ctx, path("MASTPOS"));
    ASSERT_TRUE(t) << t.status().message();
    // Clearing after the open leaves only the calls made by go, the lock and the field read.
    counted.calls.clear();
    ASSERT_TRUE(t->go(7));
    auto lock = t->lockRecord(1s);
    ASSERT_TRUE(lock);
    EXPECT_EQ(t->field("M_NAMA")->str().empty(), false);
    size_t reads = 0;
    for (const auto& c : counted.calls) reads += c.op == "read" && c.path.ends_with("MASTPOS.dbf");
    EXPECT_EQ(reads, 1u) << "the record is read once, after its lock";
  }
  // The handle goes out of scope first, then the workspace closes whatever is still open.
  ws.closeAll();
}

TEST_F(TableUpdate, OnlyTheNamedFieldsThatDifferAreWritten) {
  const pos::Value before = at(4, "M_HJUAL");
  const std::string csv = dump(
      "prices.csv", {"M_SKU", "M_KODE", "M_NAMA", "M_HJUAL", "M_STOK"}, [](uint32_t r, auto& row) {
        row["M_KODE"] = "1";  // a spreadsheet dropped the code's leading zeros
        if (r == 4) row["M_HJUAL"] = "1234.5";
        // The padded text is trimmed to 77; the test counts this as a change, so record 6's price
        // was not already 77.
        if (r == 6) row["M_HJUAL"] = " 77.00 ";
        if (r == 8) row["M_STOK"] = "5";  // not a field asked for
      });
  pos::Table t = items();
  auto done = pos::updateFromCsv(t, csv, {.keyField = "M_SKU", .fields = {"M_HJUAL"}});
  ASSERT_TRUE(done) << done.status().message();
  EXPECT_EQ(done->rows, 20u);
  EXPECT_EQ(done->changed, 2u);
  // Changed plus unchanged equals the 20 rows.
  EXPECT_EQ(done->unchanged, 18u);
  EXPECT_TRUE(done->refused.empty());
  ASSERT_EQ(done->changes.size(), 2u);
  EXPECT_EQ(done->changes[0].recno, 4u);
  EXPECT_EQ(done->changes[0].before, before);
  EXPECT_EQ(done->changes[0].after, pos::Value(1234.5));
  EXPECT_EQ(at(4, "M_HJUAL"), pos::Value(1234.5));
  EXPECT_EQ(at(6, "M_HJUAL"), pos::Value(77.0));
  EXPECT_NE(at(8, "M_STOK"), pos::Value(5.0));
  EXPECT_NE(at(1, "M_KODE").str().substr(0, 2), "1 ");
  // The update searches by the key's index and then restores the order it found.
  EXPECT_EQ(t.order(), "MASTPOS1") << "the table's order is put back";

  // The same file again: everything is as it says, nothing is written.
  t.commit();
  const std::string bytes = allBytes();
  auto again = pos::updateFromCsv(t, csv, {.keyField = "M_SKU", .fields = {"M_HJUAL"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->unchanged, 20u);
  EXPECT_TRUE(again->changes.empty());
  EXPECT_EQ(allBytes().substr(32), bytes.substr(32)) << "only the header's date may differ";
  expectSound();
}

TEST_F(TableUpdate, RowsThatCannotBeAppliedAreRefusedAndTheOthersGoOn) {
  pos::Table t = items();
  // Indexed from 1 to 20 by record number; element 0 is unused.
  std::vector<std::string> sku(21);
  for (uint32_t r = 1; r <= 20; ++r) {
    t.go(r);
    sku[r] = t.field("M_SKU")->str();
  }
  {  // two records with one code: record 19 takes record 20's
    t.go(19);
    auto l = t.lockRecord(1s);
    ASSERT_TRUE(l);
    // Records 19 and 20 now share a code, which makes that key ambiguous.
    t.setField("M_SKU", pos::Value(sku[20]));
  }
  struct Case {
    std::string row;     // M_SKU,M_HJUAL,M_TGL,M_GROUP
    const char* reason;  // in the refusal; "" when the row is applied
  };
  const std::vector<Case> cases = {
      {sku[1] + ",100,20240101,G001", ""},
      {sku[2] + ",\"1.500,00\",20240101,G001", "M_HJUAL: \"1.500,00\" is not a number"},
      {sku[3] + ",12345678901234,20240101,G001", "M_HJUAL: \"12345678901234\" is too wide"},
      {sku[4] + ",100,20240231,G001", "M_TGL: \"20240231\" is not a date"},
      {sku[5] + ",100,20240101,ABCDE", "M_GROUP: \"ABCDE\" is too wide"},
      {"NOSUCH,100,20240101,G001", "key not found"},
      {sku[20] + ",100,20240101,G001", "key not unique: records"},
      {sku[6] + ",100", "it has 2 columns, the first row 4"},
      {sku[7] + ",7,2024-12-31,G002", ""},
      {sku[7] + ",8,20240101,G001", "the key is on line 10 already"},
      {sku[8] + ",\xE2\x82\xAC,20240101,G001", "M_HJUAL"},
  };
  std::string text = "M_SKU,M_HJUAL,M_TGL,M_GROUP\r\n";
  for (const Case& c : cases) text += c.row + "\r\n";
  write("sheet.csv", text);
  const std::string bytes = allBytes();
  // With stopOnError, the whole file is checked and one refusal stops the update before any write.
  auto stopped =
      pos::updateFromCsv(t, path("sheet.csv"), {.keyField = "M_SKU", .stopOnError = true});
  ASSERT_TRUE(stopped) << stopped.status().message();
  EXPECT_TRUE(stopped->stopped);
  EXPECT_EQ(allBytes(), bytes) << "a refusal found in the file stops before anything is written";

  auto done = pos::updateFromCsv(t, path("sheet.csv"), {.keyField = "M_SKU"});
  ASSERT_TRUE(done) << done.status().message();
  // Only the rows for sku[1] and the first sku[7] row change records.
  EXPECT_EQ(done->rows, cases.size());
  EXPECT_EQ(done->changed, 2u);
  size_t refused = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto f = std::find_if(done->refused.begin(), done->refused.end(),
                          [&](const pos::CsvRowRefusal& r) { return r.line == i + 2; });
    // An empty reason marks a row that must not be refused.
    if (!*c.reason) {
      EXPECT_EQ(f, done->refused.end()) << c.row << ": " << f->reason;
      continue;
    }
    ++refused;
    ASSERT_NE(f, done->refused.end()) << c.row << " was not refused";
    EXPECT_NE(f->reason.find(c.reason), std::string::npos) << c.row << ": " << f->reason;
  }
  // No refusals beyond the expected ones.
  EXPECT_EQ(done->refused.size(), refused);
  // The dashed date in sku[7]'s row was read as 31 December 2024.
  EXPECT_EQ(at(1, "M_HJUAL"), pos::Value(100.0));
  EXPECT_EQ(at(7, "M_TGL"), pos::Value(pos::Date::fromYmd(2024, 12, 31)));
  EXPECT_EQ(at(7, "M_HJUAL"), pos::Value(7.0));
  EXPECT_NE(at(2, "M_HJUAL"), pos::Value(100.0)) << "a refused row writes no field";
  expectSound();
}

TEST_F(TableUpdate, AFileThatDoesNotFitChangesNothing) {
  const std::string bytes = allBytes();
  struct Case {
    const char* name;
    std::string text;
    pos::CsvUpdateOptions options;
    pos::ErrorKind kind;
    const char* said;
  };
  // Each of these is rejected as a whole, with an error kind and a message fragment.
  const std::vector<Case> cases = {
      {"no key column",
       "RECNO,M_HJUAL\r\n1,5\r\n",
       {.keyField = "M_SKU"},
       pos::ErrorKind::WrongArgument,
       "no column M_SKU"},
      {"a field asked for that the file lacks",
       "M_SKU,M_NAMA\r\nX,Y\r\n",
       {.keyField = "M_SKU", .fields = {"M_HJUAL"}},
       pos::ErrorKind::WrongArgument,
       "no column M_HJUAL"},
      {"a column of no field",
       "M_SKU,HARGA BARU\r\nX,1\r\n",
       {.keyField = "M_SKU"},
       pos::ErrorKind::WrongArgument,
       "HARGA BARU"},
      {"no index on the key",
       "M_KODE,M_HJUAL\r\nX,1\r\n",
       {.keyField = "M_KODE"},
       pos::ErrorKind::WrongArgument,
       "no index of MASTPOS is on M_KODE"},
      {"an unknown key field",
       "X\r\n",
       {.keyField = "NOSUCH"},
       pos::ErrorKind::UnknownField,
       "NOSUCH"},
      {"an unknown field to set",
       "M_SKU\r\n",
       {.keyField = "M_SKU", .fields = {"NOSUCH"}},
       pos::ErrorKind::UnknownField,
       "NOSUCH"},
      {"an unclosed quote",
       "M_SKU,M_NAMA\r\n1,\"X\r\n",
       {.keyField = "M_SKU"},
       pos::ErrorKind::WrongArgument,
       "never closed"},
      {"no key given", "M_SKU\r\n", {}, pos::ErrorKind::WrongArgument, "no key field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("bad.csv", c.text);
    // A new handle for each case, so a failed update cannot affect the next case.
    pos::Table t = items();
    auto done = pos::updateFromCsv(t, path("bad.csv"), c.options);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.status().kind(), c.kind) << done.status().message();
    EXPECT_NE(done.status().message().find(c.said), std::string::npos) << done.status().message();
  }
  pos::Table t = items();
  // A missing file fails too.
  EXPECT_FALSE(pos::updateFromCsv(t, path("none.csv"), {.keyField = "M_SKU"}));
  // None of the cases wrote anything.
  EXPECT_EQ(allBytes(), bytes);
}

TEST_F(TableUpdate, SpreadsheetFormsAndNewRecords) {
  // Semicolons, a byte-order mark, UTF-8 text, a date with dashes, a name
  // (MASTPOS2's key) whose entry moves, and a code no record has.
  pos::Table t = items();
  t.go(5);
  const std::string sku = t.field("M_SKU")->str();
  write("sheet.csv",
        "\xEF\xBB\xBF"
        "M_SKU;M_NAMA;M_TGL;M_HJUAL\r\n" +
            sku + ";\"KÜE; \"\"BARU\"\"\";2025-01-31;1500\r\n99999999;BARANG BARU;;2500\r\n");
  // The dry run reports one change and one append but writes nothing.
  auto dry = pos::updateFromCsv(t, path("sheet.csv"),
                                {.keyField = "M_SKU", .appendMissing = true, .dryRun = true});
  ASSERT_TRUE(dry) << dry.status().message();
  EXPECT_EQ(dry->changed, 1u);
  EXPECT_EQ(dry->appended, 1u);
  EXPECT_EQ(t.recCount(), 20u) << "a dry run writes nothing";
  // Without appendMissing the new code is refused, while record 5's row is applied.
  auto refused = pos::updateFromCsv(t, path("sheet.csv"), {.keyField = "M_SKU"});
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->refused.size(), 1u);
  EXPECT_EQ(refused->refused[0].reason, "key not found");
  EXPECT_EQ(refused->refused[0].key, "99999999");

  auto done =
      pos::updateFromCsv(t, path("sheet.csv"), {.keyField = "M_SKU", .appendMissing = true});
  ASSERT_TRUE(done) << done.status().message();
  EXPECT_EQ(done->appended, 1u);
  EXPECT_EQ(done->unchanged, 1u) << "the first run wrote it";
  // Only the first 11 characters are compared, because the field is padded to its width.
  EXPECT_EQ(at(5, "M_NAMA").str().substr(0, 11), std::string("K\x9A"
                                                             "E; \"BARU\""));
  EXPECT_EQ(at(5, "M_TGL"), pos::Value(pos::Date::fromYmd(2025, 1, 31)));
  // The appended record becomes record 21, after the 20 existing ones.
  EXPECT_EQ(at(21, "M_SKU").str(), "99999999");
  EXPECT_EQ(at(21, "M_NAMA").str().substr(0, 11), "BARANG BARU");
  EXPECT_EQ(at(21, "M_HJUAL"), pos::Value(2500.0));
  expectSound();
}

TEST_F(TableUpdate, ARecordHeldTooLongIsLeftAndTheRestWritten) {
  const std::string csv = dump("prices.csv", {"M_SKU", "M_HJUAL"}, [](uint32_t r, auto& row) {
    if (r == 2 || r == 3) row["M_HJUAL"] = "42";
  });
  // A second handle's lock counts as a conflicting holder for t.
  pos::Table holder = items();  // another open file: its lock is another program's
  holder.go(2);
  auto held = holder.lockRecord(1s);
  ASSERT_TRUE(held);
  pos::Table t = items();
  std::vector<std::chrono::milliseconds> told;
  // With 2.5 s allowed, onWait is called about once a second, so twice before record 2 is given
  // up.
  pos::CsvUpdateOptions o{.keyField = "M_SKU", .maxWait = 2500ms};
  o.onWait = [&](uint32_t recno, std::chrono::milliseconds waited) {
    EXPECT_EQ(recno, 2u);
    told.push_back(waited);
  };
  auto done = pos::updateFromCsv(t, csv, o);
  ASSERT_TRUE(done) << done.status().message();
  // Record 2 is reported as locked out, while record 3 is still written.
  EXPECT_EQ(done->lockedOut, std::vector<uint32_t>{2});
  EXPECT_EQ(done->changed, 1u);
  EXPECT_EQ(told.size(), 2u) << "about once a second";
  held->release();
  EXPECT_EQ(at(3, "M_HJUAL"), pos::Value(42.0));
  // Record 2 keeps its old price after the holder releases it.
  EXPECT_NE(at(2, "M_HJUAL"), pos::Value(42.0));
}

}  // namespace
