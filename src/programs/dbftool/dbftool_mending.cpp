// The commands that check and mend: one index against its table, a whole
// shop folder examined, its indexes rebuilt.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/runtime/interrupt.h"
#include "platform/table/current_area_fields.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_format.h"
#include "platform/table/table_names.h"
#include "platform/os/shown_name.h"
#include "programs/dbftool/dbftool_tool.h"
#include "shop/folder_care.h"
#include "shop/index_keys.h"
#include "shop/shop_layout.h"

namespace pos::dbftool {

namespace {
// Declared here and defined at the end of the file, so check can name the repair command in its
// error message.
std::string rebuildHint(const std::string& table, const std::string& ntx, File& f);
}  // namespace

// Structural faults come first; only a structurally sound index is compared against its table,
// both key by key and for each record's count of entries.
int Tool::check(const std::string& table, const std::string& ntx, const Request& rq) {
  const std::string path = indexPath(ntx);
  auto file = openFile(path, OpenAccess::Read);
  std::vector<NtxEntry> entries;
  std::vector<std::string> faults = checkNtxStructure(*file, &entries);
  if (faults.empty()) {
    auto idx = NtxIndex::open(openFile(path, OpenAccess::Read));
    const NtxHeaderInfo hdr = idx->header();
    Expression expr = keyExpression(hdr, path);
    openTable(table);
    if (auto other = keyDoesNotFit(ntx, expr, hdr)) return saidOther(*other);
    const uint32_t count = ws_.recCount();
    // Sized count+1 so a record number indexes it directly; slot 0 is unused.
    std::vector<uint32_t> seen(size_t(count) + 1, 0);
    CurrentAreaFields names(ws_);
    bool keysReadable = true;
    for (const auto& e : entries) {
      workTick();
      if (e.recno < 1 || e.recno > count) {
        faults.push_back("entry for record " + std::to_string(e.recno) + " beyond the table's " +
                         std::to_string(count) + " records");
        continue;
      }
      // A repeated entry is only counted here; its key is evaluated once and the repeat is
      // reported in the loop below.
      if (++seen[e.recno] > 1) continue;
      ws_.go(e.recno);
      std::string want;
      // An expression the table cannot evaluate stops the key checks, and keysReadable then also
      // skips the per-record entry count below.
      try {
        want = indexKeyBytes(expr.eval(names), hdr.keySize, hdr.decimals);
      } catch (const RtError& err) {
        faults.push_back("the key expression does not fit this table: " + err.description);
        keysReadable = false;
        break;
      }
      if (want != e.key)
        faults.push_back("record " + std::to_string(e.recno) + ": key \"" + rq.text.show(e.key) +
                         "\" but the expression gives \"" + rq.text.show(want) + "\"");
    }
    for (uint32_t r = 1; keysReadable && r <= count; ++r) {
      if (seen[r] == 0) faults.push_back("record " + std::to_string(r) + " has no entry");
      if (seen[r] > 1)
        faults.push_back("record " + std::to_string(r) + " has " + std::to_string(seen[r]) +
                         " entries");
    }
  }
  if (faults.empty()) {
    std::printf("%s: sound, %zu entries\n", ntx.c_str(), entries.size());
    return 0;
  }
  // At most 50 faults are printed; the rest are only counted.
  const size_t shown = std::min<size_t>(faults.size(), 50);
  for (size_t i = 0; i < shown; ++i) std::printf("%s\n", faults[i].c_str());
  if (faults.size() > shown) std::printf("... and %zu more faults\n", faults.size() - shown);
  // The open index file is passed along so rebuildHint can read the key expression from its
  // header.
  std::fprintf(stderr, "dbftool: %s is damaged (%zu faults); %s\n", shownName(indexPath(ntx)).c_str(),
               faults.size(), shownMessage(rebuildHint(table, ntx, *file)).c_str());
  return 1;
}

int Tool::doctor(const std::string& dir, const Request& rq) {
  // Passes rq.text.show so findings are shown in the locale's characters; nothing in the folder is
  // changed.
  const FolderExamination exam =
      examineFolder(realFileSystem(), dir, [&](std::string_view t) { return rq.text.show(t); });
  for (const auto& f : exam.findings) {
    std::printf("%s: %s\n", f.file.c_str(), rq.text.show(f.fault).c_str());
    if (!f.remedy.empty()) std::printf("    %s\n", f.remedy.c_str());
  }
  std::printf("%zu tables, %zu indexes: %s\n", exam.tables.size(), exam.indexes.size(),
              exam.sound() ? "sound" : (std::to_string(exam.findings.size()) + " findings").c_str());
  return exam.sound() ? 0 : 1;
}

namespace {

// --key NAME=EXPRESSION, given once or more.
GivenKeys givenKeys(const Request& rq) {
  GivenKeys keys;
  for (const std::string& k : rq.keys) {
    const size_t eq = k.find('=');
    // Rejects "=EXPR", "NAME" and "NAME=". For example, "CUST.ntx=UPPER(NAME)" is stored under
    // "CUST"; a later --key for the same name overwrites an earlier one.
    if (eq == 0 || eq == std::string::npos || eq + 1 == k.size())
      throw Usage("--key takes NAME=EXPRESSION, not \"" + k + "\"");
    keys[stripExt(k.substr(0, eq), ".ntx")] = rq.typed(k.substr(eq + 1));
  }
  return keys;
}

// A wait for a lock is told once after 10 s, naming the file; --max-wait gives up.
LockWaitNotice waitNotice(const Request& rq) {
  // -1 means no limit; any value given is a whole number from 0 to 86,400 seconds.
  double maxWait = -1;
  if (auto v = rq.value("--max-wait")) maxWait = double(wholeNumber("--max-wait", *v, 0, 86'400));
  // Shared so every copy of the returned function sees the same last-told path: a wait is told
  // again only when the waited-for file changes.
  auto told = std::make_shared<std::string>();
  return [maxWait, told](const std::string& path, double seconds) {
    // Returning false gives up the lock wait; with --max-wait 0, the first check already gives up.
    if (maxWait >= 0 && seconds >= maxWait) return false;
    if (seconds >= 10 && *told != path) {
      *told = path;
      std::fprintf(stderr, "dbftool: waiting for %s: another program holds its lock (10 s so far)\n",
                   shownName(std::filesystem::path(path).filename().string()).c_str());
    }
    return true;
  };
}

}  // namespace

// Examines the folder, rebuilds the chosen indexes one at a time, then examines the folder again.
// Status 2 if any table was held exclusively; otherwise 0 only when nothing failed or was skipped
// and no finding falls within scope.
int Tool::reindex(const std::string& dir, const std::vector<std::string>& tables, const Request& rq) {
  const GivenKeys keys = givenKeys(rq);
  const FolderExamination exam = examineFolder(realFileSystem(), dir, {}, shopLayout(), keys);
  const std::vector<FolderIndex> todo = indexesToRebuild(exam, tables);
  const LockWaitNotice notice = waitNotice(rq);
  // Progress lines are written only when standard error is a terminal.
  const bool progress = isatty(2) == 1;
  int refused = 0, failed = 0;
  size_t done = 0, left = 0;
  // Matches table names ignoring letter case and a ".dbf" ending; an empty list puts every table
  // in scope.
  auto inScope = [&](const std::string& table) {
    if (tables.empty()) return true;
    return std::any_of(tables.begin(), tables.end(), [&](const std::string& t) {
      return upperAscii(stripExt(t, ".dbf")) == upperAscii(table);
    });
  };
  for (const auto& ix : todo) {
    if (progress) std::fprintf(stderr, "rebuilding %s (%zu of %zu)\n", shownName(ix.file).c_str(), done + 1, todo.size());
    // A sound index of a table that cannot be read is left alone.
    if (std::any_of(exam.unreadableTables.begin(), exam.unreadableTables.end(),
                    [&](const std::string& t) { return upperAscii(t) == upperAscii(ix.table); })) {
      std::fprintf(stderr, "dbftool: %s not rebuilt: its table %s.dbf cannot be read\n", shownName(ix.file).c_str(),
                   shownName(ix.table).c_str());
      ++left;
      continue;
    }
    try {
      rebuildFolderIndex(ws_, dir, ix, notice);
      ++done;
      // Records the rebuilt index's name, table, expression and unique flag with noteKeys, so
      // later examinations of the folder know its key.
      noteKeys(realFileSystem(), dir, std::vector<KeptIndex>{{stripExt(ix.file, ".ntx"), ix.table, ix.expression, ix.unique}});
    } catch (const RtError& e) {
      std::fprintf(stderr, "dbftool: %s\n", shownMessage(e.description).c_str());
      // Failures are sorted by their message text: only one containing "held exclusively" counts
      // as refused, which leads to status 2.
      if (e.description.find("held exclusively") != std::string::npos) ++refused;
      else ++failed;
      ++left;
    }
  }
  size_t unreadable = 0;
  for (const auto& t : exam.unreadableTables)
    if (inScope(t)) {
      std::fprintf(stderr, "dbftool: %s.dbf cannot be read; its indexes wait for it to be mended\n", shownName(t).c_str());
      ++unreadable;
    }
  // Sound afterwards is what counts: every index and table in scope.
  const FolderExamination after = examineFolder(realFileSystem(), dir, {}, shopLayout(), keys);
  bool sound = true;
  // A finding about an index takes that index's table; one about any other file takes its own name
  // without ".dbf". A finding with no known table counts only when no tables were named.
  for (const auto& f : after.findings) {
    const bool index = upperAscii(f.file).ends_with(".NTX");
    const auto ix = std::find_if(after.indexes.begin(), after.indexes.end(),
                                 [&](const FolderIndex& i) { return upperAscii(i.file) == upperAscii(f.file); });
    const std::string table = index ? (ix == after.indexes.end() ? "" : ix->table) : stripExt(f.file, ".dbf");
    if (table.empty() ? tables.empty() : inScope(table)) sound = false;
  }
  std::printf("%zu of %zu indexes rebuilt", done, todo.size());
  if (left) std::printf(", %zu not rebuilt", left);
  if (unreadable) std::printf(", %zu %s could not be read", unreadable, unreadable == 1 ? "table" : "tables");
  std::printf("\n");
  // A refusal decides the status even when everything else came out sound.
  if (refused) return 2;
  return sound && !failed && !left && !unreadable ? 0 : 1;
}

namespace {

// The command that mends an index, with the key expression its header
// holds (also after a rebuild cut short, whose header lacks only the signature).
std::string rebuildHint(const std::string& table, const std::string& ntx, File& f) {
  // Reads only the header up to the end of the expression field; a short read leaves expr empty
  // and the placeholder is used.
  char head[ntx::kExpressionOffset + ntx::kExpressionBytes] = {};
  std::string expr;
  if (f.readAt(0, head, sizeof head) == sizeof head)
    expr.assign(head + ntx::kExpressionOffset,
                strnlen(head + ntx::kExpressionOffset, ntx::kExpressionBytes - 1));
  if (expr.empty()) expr = "KEY-EXPRESSION";
  // For example, table ITEMS, index ITEMS.ntx and expression CODE give "rebuild it with: dbftool
  // index ITEMS 'CODE' ITEMS.ntx --force".
  return "rebuild it with: dbftool index " + table + " '" + expr + "' " + ntx + " --force";
}

}  // namespace
}  // namespace pos::dbftool
