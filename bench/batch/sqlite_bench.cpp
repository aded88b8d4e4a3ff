// The same recomputation as one SQL UPDATE in SQLite, for scale: the three
// tables loaded into an in-memory database (not timed), then one statement
// with the same rules and the same precedence (timed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "batch/category_rules.h"
#include "bench_shop.h"
#include "platform/os/file_system.h"

namespace pos::bench {
namespace {

void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string e = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(e + " in " + sql.substr(0, 80));
  }
}

void load(sqlite3* db, const std::string& table, const RawTable& t,
          const std::vector<std::string>& cols) {
  std::string create = "CREATE TABLE " + table + "(recno INTEGER PRIMARY KEY";
  std::string insert = "INSERT INTO " + table + " VALUES(?";
  for (const auto& c : cols) {
    create += ", " + c + " TEXT";
    insert += ", ?";
  }
  exec(db, create + ")");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
  exec(db, "BEGIN");
  for (size_t i = 0; i < t.count; ++i) {
    sqlite3_bind_int64(st, 1, int64_t(i + 1));
    for (size_t c = 0; c < cols.size(); ++c) {
      const std::string v = t.get(i, cols[c]);
      sqlite3_bind_text(st, int(c + 2), v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  exec(db, "COMMIT");
  sqlite3_finalize(st);
}

std::string quoted(std::string_view s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// Item rules last-match-wins, then the assignment (lowest record among equal
// barcodes), then the group prefix (lowest record among equal codes), then
// the default; codes cut or padded to M_VEND's width. The name rules are
// found by their prefixes (every length a prefix has), as an index would.
std::string updateStatement(size_t vendWidth) {
  std::string prefixes;
  for (int len = 1; len <= 16; ++len)
    prefixes +=
        (len > 1 ? ", " : "") + std::string("substr(m.m_nama, 1, ") + std::to_string(len) + ")";
  const std::string pad =
      "substr(%s || '" + std::string(vendWidth, ' ') + "', 1, " + std::to_string(vendWidth) + ")";
  auto padded = [&](const std::string& e) {
    std::string s = pad;
    return s.replace(s.find("%s"), 2, e);
  };
  return "UPDATE mastpos AS m SET m_vend = " +
         padded(
             "COALESCE("
             "(SELECT code FROM ("
             "  SELECT number, code FROM rules WHERE field = 'N' AND prefix IN (" +
             prefixes +
             ")"
             "    AND length(m.m_nama) >= len"
             "  UNION ALL SELECT number, code FROM rules WHERE field = 'B'"
             "    AND length(m.m_urt) >= start - 1 + len AND substr(m.m_urt, start, "
             "length(prefix)) = prefix"
             ") ORDER BY number DESC LIMIT 1),"
             "(SELECT kode FROM petakod WHERE barcode = m.m_urt ORDER BY recno LIMIT 1),"
             "(SELECT '9006' FROM grp AS g WHERE g.recno = (SELECT min(recno) FROM grp WHERE "
             "g_kode = m.m_group)"
             "   AND EXISTS (SELECT 1 FROM gprefix WHERE substr(g.g_nama, 1, length(prefix)) = "
             "prefix)),"
             "'9999')");
}

void BM_SqliteUpdate(benchmark::State& state) {
  const long items = long(state.range(0));
  const std::string& dir = shopFolder(items);
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    const RawTable m = readRawTable(dir + "/MASTPOS.generated");
    load(db, "mastpos", m, {"M_NAMA", "M_GROUP", "M_URT", "M_VEND"});
    load(db, "grp", readRawTable(dir + "/GROUP.dbf"), {"G_KODE", "G_NAMA"});
    load(db, "petakod", readRawTable(dir + "/PETAKOD.dbf"), {"BARCODE", "KODE"});
    exec(db,
         "CREATE TABLE rules(number INTEGER, field TEXT, start INTEGER, prefix TEXT, len INTEGER, "
         "code TEXT)");
    exec(db, "CREATE TABLE gprefix(prefix TEXT)");
    for (const ItemRule& r : itemRules())
      exec(db, "INSERT INTO rules VALUES(" + std::to_string(r.number) + ", '" +
                   (r.field == RuleField::Name ? "N" : "B") + "', " + std::to_string(r.from) +
                   ", " + quoted(r.prefix) + ", " + std::to_string(r.length) + ", " +
                   quoted(r.code) + ")");
    for (auto p : groupPrefixes()) exec(db, "INSERT INTO gprefix VALUES(" + quoted(p) + ")");
    exec(db, "CREATE INDEX rules_prefix ON rules(prefix)");
    exec(db, "CREATE INDEX petakod_barcode ON petakod(barcode, recno)");
    exec(db, "CREATE INDEX grp_kode ON grp(g_kode, recno)");
    // Same widths here: M_URT and BARCODE are both 13 wide in the demo shop.
    const std::string sql = updateStatement(m.fields.at("M_VEND").second);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    exec(db, sql);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    timings()["sqlite"][items] = s;
    state.PauseTiming();
    // The same count per code as the job, or the comparison means nothing.
    std::map<std::string, long> counts;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT m_vend, count(*) FROM mastpos GROUP BY m_vend", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      counts[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
          sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    state.counters["sameCountsAsJob"] = counts == jobProfile(items).codeCounts;
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_SqliteUpdate)->Apply(shopSizes);

}  // namespace
}  // namespace pos::bench
