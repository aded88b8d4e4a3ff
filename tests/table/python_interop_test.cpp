// Tables this engine writes read back identically in an independent reader
// (Debian's python3-dbfread); skipped where that module is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "dbf_fixture.h"
#include "table_test_support.h"

namespace pos {
namespace {

using test::TableEnv;

// The script prints the header's last-update date (or 'none') and the record count, then one line
// per record: live records tagged L first, then deleted ones tagged D. Character cells print as
// hex of their cp437 bytes, so blanks and non-ASCII letters compare exactly. Numbers print with
// the field's own decimal count, logicals as T or F, and a null cell as None.
const char* kDump = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437')
print(t.date.isoformat() if t.date else 'none')
print(t.header.numrecords)
def cell(f, v):
    if v is None: return 'None'
    if f.type == 'C': return v.encode('cp437').hex()
    if f.type == 'N': return '%.*f' % (f.decimal_count, v)
    if f.type == 'L': return 'T' if v else 'F'
    return v.isoformat()
for tag, recs in (('L', t.records), ('D', t.deleted)):
    for r in recs:
        print(tag + '|' + '|'.join(cell(f, r[f.name]) for f in t.fields))
)PY";

// Returns the first interpreter whose import of dbfread exits 0, trying the absolute path before a
// PATH lookup. An empty result makes the test skip rather than fail.
std::string python() {
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    std::string cmd = std::string(p) + " -c 'import dbfread' 2>/dev/null";
    if (std::system(cmd.c_str()) == 0) return p;
  }
  return {};
}

// Collects the command's whole stdout in 4096-byte reads until fread returns 0. If popen fails the
// result is empty, so the comparison fails instead of crashing.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  ::pclose(f);
  return out;
}

// Takes its argument by value and drops trailing blanks first, so the engine's padded field and a
// stripped value give the same hex: "old         " and "old" both become 6f6c64.
std::string hex(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

TEST(PythonInterop, WrittenTablesReadBackIdentically) {
  std::string py = python();
  if (py.empty()) GTEST_SKIP() << "python3 module dbfread not installed";
  TableEnv env;
  // Two seeded records give the engine something to overwrite and delete. NOTE is 300 wide, wider
  // than 255.
  test::writeDbf(env.at("INTEROP.dbf"),
                 {{"NAME", 'C', 12},
                  {"PRICE", 'N', 9, 2},
                  {"QTY", 'N', 5},
                  {"OK", 'L', 1},
                  {"DAY", 'D', 8},
                  {"NOTE", 'C', 300}},
                 {{"old", "1.00", "1", "F", "20000101", "n"}, {"gone", "2.00", "2", "T", "", ""}});
  auto& ws = *env.ws;
  ws.use(env.at("INTEROP"));
  struct Row {
    std::string name;
    double price, qty;
    bool ok;
    Date day;
    std::string note;
  };
  // The price 1234.565 must come back as 1234.57 at two decimals. The 300 x's fill NOTE exactly.
  // The empty Date{} in the second row must read back as None.
  const Row rows[] = {
      {"Caf\x82 cr\x8Ame", 1234.565, 42, true, Date::fromYmd(2024, 2, 29), std::string(300, 'x')},
      {"MINUS", -0.5, -7, false, Date{}, "short"},
  };
  auto put = [&](const Row& r) {
    ws.setField("NAME", Value(r.name));
    ws.setField("PRICE", Value(r.price));
    ws.setField("QTY", Value(r.qty));
    ws.setField("OK", Value(r.ok));
    ws.setField("DAY", Value(r.day));
    ws.setField("NOTE", Value(r.note));
  };
  // Record 1 is overwritten and record 2 deleted. Then record 3 is appended and filled, and record
  // 4 appended empty. The result is four records, one of them deleted.
  ASSERT_TRUE(ws.recordLock());
  put(rows[0]);
  ws.skip(1);
  ASSERT_TRUE(ws.recordLock());
  ws.deleteRecord();
  ASSERT_TRUE(ws.append());
  put(rows[1]);
  ASSERT_TRUE(ws.append());  // stays blank
  ws.unlock();
  // The commit stamps today's date in the header, which is what the script's first line prints.
  ws.commit();
  ASSERT_TRUE(env.errors.seen.empty()) << env.errors.last();

  // What the engine itself reads back, in the reader's notation.
  std::string expectLive, expectDeleted;
  // Walks every record in file order, deleted ones included, and files each line under live or
  // deleted. This matches the script printing t.records before t.deleted.
  for (ws.goTop(); !ws.eof(); ws.skip(1)) {
    // The engine reads record 4's blank number and logical cells as zero and false, but the reader
    // gives None for them. So those cells are written as None by hand.
    bool blank = ws.recno() == 4;
    std::string line = hex(ws.field("NAME").str());
    char num[64];
    std::snprintf(num, sizeof num, "%.2f", ws.field("PRICE").num());
    line += "|" + (blank ? std::string("None") : num);
    std::snprintf(num, sizeof num, "%.0f", ws.field("QTY").num());
    line += "|" + (blank ? std::string("None") : num);
    line += "|" + (blank ? std::string("None") : ws.field("OK").logical() ? "T" : "F");
    Date d = ws.field("DAY").date();
    line += "|" + (d.empty() ? std::string("None") : formatDate(d, "yyyy-mm-dd"));
    line += "|" + hex(ws.field("NOTE").str());
    (ws.deleted() ? expectDeleted : expectLive) += (ws.deleted() ? "D|" : "L|") + line + "\n";
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
  // The count 4 is the two seeded records plus the two appended.
  std::string expected = std::string(today) + "\n4\n" + expectLive + expectDeleted;

  std::string script = env.at("dump.py");
  test::writeFile(script, kDump);
  // stderr is merged in, so a Python traceback shows up in the mismatch output.
  std::string got = run(py + " " + script + " " + env.at("INTEROP.dbf") + " 2>&1");
  EXPECT_EQ(got, expected);
  // The values themselves, not only agreement between the two readers.
  EXPECT_NE(got.find("L|" + hex(rows[0].name) + "|1234.57|42|T|2024-02-29|" + hex(rows[0].note)),
            std::string::npos)
      << got;
  EXPECT_NE(got.find("L|" + hex("MINUS") + "|-0.50|-7|F|None|" + hex("short")), std::string::npos);
  // Only the start of the deleted line is checked: it must carry the seeded name "gone".
  EXPECT_NE(got.find("D|" + hex("gone")), std::string::npos);
}

}  // namespace
}  // namespace pos
