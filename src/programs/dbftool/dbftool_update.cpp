// The command that changes a table from a CSV file: `dbftool update`, over
// the library's updateFromCsv (posconsole/table_update.h).
#include <posconsole/table_update.h>

#include <cstdio>
#include <filesystem>

#include "platform/os/shown_name.h"
#include "platform/runtime/context.h"
#include "programs/dbftool/dbftool_tool.h"

namespace pos::dbftool {

namespace {

// A value for the person reading: text without its padding, numbers and
// dates as toLiteral writes them.
std::string shown(const Value& v, const Request& rq) {
  // Values that are not text go through toLiteral. Text loses its trailing spaces and is shown
  // through the request's codec, so "ABC   " prints as "ABC" in quotes.
  if (!v.isChar()) return toLiteral(v);
  std::string s = v.str();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return "\"" + rq.text.show(s) + "\"";
}

// Splits on commas and drops empty pieces: "A,,B," gives {A, B}, and "" or "," gives an empty
// list, which update refuses for --set. The loop runs while at <= size so that the last piece,
// which has no comma after it, is still taken.
std::vector<std::string> commaList(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    if (comma > at) out.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

}  // namespace

// --from and --key are required. The options fill CsvUpdateOptions, then the table is opened and
// updateFromCsv runs. Changes and refused rows are printed to standard output; lock give-ups and
// failures go to standard error.
int Tool::update(const std::string& table, const Request& rq) {
  const std::string* from = rq.value("--from");
  const std::string* key = rq.value("--key");
  if (!from) throw Usage("update needs --from FILE.csv");
  if (!key) throw Usage("update needs --key FIELD: the field that finds each row's record");
  CsvUpdateOptions o;
  o.keyField = *key;
  if (auto v = rq.value("--set")) {
    o.fields = commaList(*v);
    if (o.fields.empty()) throw Usage("--set needs field names, e.g. --set M_HJUAL,M_SELL");
  }
  if (auto v = rq.value("--max-wait"))
    o.maxWait = std::chrono::seconds(wholeNumber("--max-wait", *v, 0, 86'400));
  o.appendMissing = rq.has("--append-missing");
  o.stopOnError = rq.has("--stop-on-error");
  o.dryRun = rq.has("--dry-run");
  o.rawText = rq.has("--raw");
  const std::string path = tablePath(table);
  const std::string file = std::filesystem::path(path).filename().string();
  // The number of the last record already named, so each record's wait is reported once after 10
  // s. UINT32_MAX means nothing named yet, since recno 0 stands for the append lock. The callback
  // captures told and file by reference, and both live until update returns.
  uint32_t told = UINT32_MAX;
  o.onWait = [&](uint32_t recno, std::chrono::milliseconds waited) {
    if (waited >= std::chrono::seconds(10) && told != recno) {
      told = recno;
      if (recno == 0)
        std::fprintf(
            stderr,
            "dbftool: waiting for the append lock of %s: another program holds it (10 s so far)\n",
            shownName(file).c_str());
      else
        std::fprintf(
            stderr,
            "dbftool: waiting for record %u of %s: another program holds its lock (10 s so far)\n",
            recno, shownName(file).c_str());
    }
  };

  Context ctx;
  ctx.clock = &clock_;
  ctx.errors = &errors_;
  ctx.tables = &ws_;
  ctx.fs = &realFileSystem();
  // A dry run opens the table read-only, so updateFromCsv cannot write it.
  auto t = Table::open(ctx, path, TableOptions{.readOnly = o.dryRun});
  if (!t) {
    // A table in use gets its own wording. Any other open failure passes the library's message on.
    if (t.status().kind() == ErrorKind::TableInUse)
      throw RtError(shownName(file) + " is held exclusively by another program; nothing changed");
    throw RtError(t.status().message());
  }
  auto done = updateFromCsv(*t, *from, o);
  if (!done) {
    std::fprintf(stderr, "dbftool: %s; nothing changed\n",
                 shownMessage(done.status().message()).c_str());
    return 2;
  }
  const CsvUpdateReport& r = *done;
  for (const auto& c : r.changes) {
    // A change with no value before it belongs to an appended record, so no record number is
    // printed for it.
    if (c.before.isNil())
      std::printf("new record %s: %s\n", c.field.c_str(), shown(c.after, rq).c_str());
    else
      std::printf("record %u %s: %s -> %s\n", c.recno, c.field.c_str(), shown(c.before, rq).c_str(),
                  shown(c.after, rq).c_str());
  }
  for (const auto& f : r.refused)
    std::printf("refused line %zu, key \"%s\": %s\n", f.line, shownMessage(f.key).c_str(),
                shownMessage(rq.text.show(f.reason)).c_str());
  // Record 0 in lockedOut is the append lock, as in onWait above.
  for (uint32_t recno : r.lockedOut) {
    if (recno == 0)
      std::fprintf(
          stderr,
          "dbftool: the append lock was not had within --max-wait; a new record left out\n");
    else
      std::fprintf(stderr,
                   "dbftool: record %u: its lock was not had within --max-wait; left as it was\n",
                   recno);
  }
  const char* would = o.dryRun ? " (dry run: nothing written)" : "";
  std::printf("%zu rows: %zu changed, %zu unchanged, %zu appended, %zu refused", r.rows, r.changed,
              r.unchanged, r.appended, r.refused.size());
  if (!r.lockedOut.empty()) std::printf(", %zu left locked by another program", r.lockedOut.size());
  if (r.stopped) std::printf(", stopped at the first refused row");
  std::printf("%s\n", would);
  // Lock give-ups outrank refused rows: status 2 if any record was left locked, otherwise 1 if any
  // row was refused, otherwise 0.
  if (!r.lockedOut.empty()) return 2;
  return r.refused.empty() ? 0 : 1;
}

}  // namespace pos::dbftool
