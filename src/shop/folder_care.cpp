#include "shop/folder_care.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/runtime/settings.h"
#include "platform/table/dbf/dbf_header.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "platform/table/current_area_fields.h"

namespace pos {

namespace {

namespace fs = std::filesystem;

// Every error of the examination's own workspace becomes a finding.
struct RaisingErrors : ErrorHandler {
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool hasExt(const std::string& name, const char* ext) {
  return name.size() > 4 && upper(name.substr(name.size() - 4)) == ext;
}

std::string base(const std::string& name) { return name.substr(0, name.size() - 4); }

// What the bytes of a table file say about it, without the engine.
void examineTableFile(FileSystem& files, const std::string& dir, const std::string& name,
                      std::vector<CareFinding>& out) {
  const std::string table = base(name);
  auto add = [&](std::string fault, std::string remedy) {
    out.push_back({name, std::move(fault), std::move(remedy)});
  };
  std::string why;
  auto f = files.open(dir + "/" + name, OpenAccess::Read, &why);
  if (!f) return add("cannot be opened: " + why, "check the file's permissions");
  const uint64_t size = f->size();
  std::string head(std::min<uint64_t>(size, 32 + 32 * 255 + 2), '\0');
  head.resize(f->readAt(0, head.data(), head.size()));
  DbfHeader h;
  try {
    h = parseDbfHeader(head, name, true);
  } catch (const RtError& e) {
    return add("header unreadable: " + e.description, "restore " + name + " from the backup");
  }
  const auto first = static_cast<unsigned char>(head[0]);
  if (first == kDbfMarked || first == kDbfMarkedAlt)
    add("marked (first byte 0x" + std::string(first == kDbfMarked ? "1A" : "04") +
            "): no program opens it",
        "when no program is working on it: dbftool unmark " + table);
  const uint64_t records = uint64_t(h.headerLength) + uint64_t(h.recCount) * h.recordLength;
  if (size < records) {
    const uint64_t whole = size < h.headerLength ? 0 : (size - h.headerLength) / h.recordLength;
    add("cut short: the header counts " + std::to_string(h.recCount) + " records, the file holds " +
            std::to_string(whole),
        "restore " + name + " from the backup");
    return;
  }
  const uint64_t extra = size - records;
  unsigned char end = 0;
  if (h.recordLength > 0 && extra >= h.recordLength)
    add("the header counts " + std::to_string(h.recCount) + " records, the file holds " +
            std::to_string(h.recCount + extra / h.recordLength),
        "restore " + name + " from the backup, or have the count written anew");
  else if (extra == 0)
    add("no end byte 0x1A after the last record", "restore " + name + " from the backup");
  else if (extra > 1 || f->readAt(records, &end, 1) != 1 || end != kDbfEof)
    add("the bytes after the last record are not the end byte 0x1A",
        "restore " + name + " from the backup");
}

// The table whose records an index's key expression is worked out on:
// tables whose name begins the index's name first (longest first), then the
// others; the first on whose record the expression can be evaluated.
std::string tableOf(Workspace& ws, const std::vector<std::string>& tables,
                    const std::string& dir, const std::string& index, const Expression& expr) {
  std::vector<std::string> order(tables.begin(), tables.end());
  const std::string key = upper(base(index));
  std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    const bool pa = key.rfind(upper(base(a)), 0) == 0, pb = key.rfind(upper(base(b)), 0) == 0;
    if (pa != pb) return pa;
    return pa && a.size() > b.size();
  });
  CurrentAreaFields fields(ws);
  for (const auto& t : order) {
    const bool named = key.rfind(upper(base(t)), 0) == 0;
    // A table that cannot be opened (held elsewhere, damaged) cannot be
    // tried; its name is taken on trust, so that another table with the same
    // fields is never put in its place.
    try {
      ws.use(dir + "/" + base(t), OpenMode::Shared, true);
    } catch (const std::exception&) {
      ws.close();
    }
    if (!ws.used()) {
      if (named) return base(t);
      continue;
    }
    try {
      ws.goTop();
      expr.eval(fields);
      ws.close();
      return base(t);
    } catch (const std::exception&) {
      ws.close();
    }
  }
  return {};
}

// Every record once, each key as the expression gives it.
void checkKeys(Workspace& ws, const std::string& dir, const FolderIndex& ix,
               const Expression& expr, const NtxHeaderInfo& hdr,
               const std::vector<NtxEntry>& entries,
               const std::function<std::string(std::string_view)>& show,
               std::vector<std::string>& faults) {
  try {
    ws.use(dir + "/" + ix.table, OpenMode::Shared, true);
  } catch (const RtError&) {
    ws.close();
    faults.push_back("not checked: its table " + ix.table + " cannot be read (see above)");
    return;
  }
  if (!ws.used()) {
    faults.push_back("its table " + ix.table + " is held exclusively by another program: not checked");
    return;
  }
  const uint32_t count = ws.recCount();
  std::vector<uint32_t> seen(size_t(count) + 1, 0);
  CurrentAreaFields names(ws);
  for (const auto& e : entries) {
    workTick();
    if (e.recno < 1 || e.recno > count) {
      faults.push_back("an entry for record " + std::to_string(e.recno) + " beyond the table's " +
                       std::to_string(count) + " records");
      continue;
    }
    if (++seen[e.recno] > 1) continue;
    ws.go(e.recno);
    const std::string want = indexKeyBytes(expr.eval(names), hdr.keySize, hdr.decimals);
    if (want != e.key)
      faults.push_back("record " + std::to_string(e.recno) + ": key \"" + show(e.key) +
                       "\" where the expression gives \"" + show(want) + "\"");
  }
  for (uint32_t r = 1; r <= count; ++r) {
    if (seen[r] == 0) faults.push_back("record " + std::to_string(r) + " has no entry");
    if (seen[r] > 1)
      faults.push_back("record " + std::to_string(r) + " has " + std::to_string(seen[r]) + " entries");
  }
  ws.close();
}

}  // namespace

FolderExamination examineFolder(FileSystem& files, const std::string& dir,
                                const std::function<std::string(std::string_view)>& showText) {
  const auto show = showText ? showText : [](std::string_view s) { return std::string(s); };
  FolderExamination exam;
  std::vector<std::string> ntx;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    if (hasExt(name, ".DBF")) exam.tables.push_back(name);
    if (hasExt(name, ".NTX")) ntx.push_back(name);
  }
  if (ec) throw RtError("Cannot read the folder " + dir + ": " + ec.message());
  std::sort(exam.tables.begin(), exam.tables.end());
  std::sort(ntx.begin(), ntx.end());
  for (const auto& t : exam.tables) examineTableFile(files, dir, t, exam.findings);

  Settings settings;
  RaisingErrors errors;
  SteadyClock clock;
  Workspace ws(files, settings, errors, clock);
  for (const auto& name : ntx) {
    FolderIndex ix{name, {}, {}};
    const std::string rebuild = "rebuild it: dbftool reindex " + dir;
    std::vector<NtxEntry> entries;
    std::vector<std::string> faults;
    std::optional<NtxHeaderInfo> hdr;
    try {
      auto f = files.open(dir + "/" + name, OpenAccess::Read);
      if (!f) throw RtError("cannot be opened");
      faults = checkNtxStructure(*f, &entries);
      hdr = NtxIndex::open(files.open(dir + "/" + name, OpenAccess::Read))->header();
    } catch (const RtError& e) {
      faults.push_back(e.description);
    }
    if (!hdr) {
      exam.findings.push_back({name, faults.empty() ? "header unreadable" : faults[0],
                               "delete it and build it again: dbftool index TABLE EXPR " + name});
      exam.indexes.push_back(ix);
      continue;
    }
    ix.expression = hdr->expression;
    try {
      const Expression expr = Expression::parse(hdr->expression);
      ix.table = tableOf(ws, exam.tables, dir, name, expr);
      if (ix.table.empty()) {
        exam.findings.push_back({name, "no table of the folder fits its key " + show(hdr->expression),
                                 "delete it if no program uses it"});
      } else if (faults.empty()) {
        checkKeys(ws, dir, ix, expr, *hdr, entries, show, faults);
      }
    } catch (const RtError& e) {
      faults.push_back(e.description);
      ws.close();
    }
    const size_t shown = std::min<size_t>(faults.size(), 3);
    for (size_t i = 0; i < shown; ++i) {
      // An index whose table cannot be read waits for the table to be mended.
      const bool unchecked = faults[i].rfind("not checked", 0) == 0 || faults[i].rfind("its table", 0) == 0;
      exam.findings.push_back({name, faults[i], ix.table.empty() || unchecked ? "" : rebuild + " " + ix.table});
    }
    if (faults.size() > shown)
      exam.findings.push_back({name, "... and " + std::to_string(faults.size() - shown) + " more faults",
                               ix.table.empty() ? "" : rebuild + " " + ix.table});
    exam.indexes.push_back(ix);
  }
  return exam;
}

std::vector<FolderIndex> indexesToRebuild(const FolderExamination& exam,
                                          const std::vector<std::string>& tables) {
  std::vector<FolderIndex> out;
  for (const auto& t : tables) {
    const bool known = std::any_of(exam.tables.begin(), exam.tables.end(), [&](const std::string& n) {
      return upper(base(n)) == upper(t) || upper(n) == upper(t);
    });
    if (!known) throw RtError("No table " + t + " in the folder");
  }
  for (const auto& ix : exam.indexes) {
    if (ix.table.empty()) continue;
    const bool wanted = tables.empty() || std::any_of(tables.begin(), tables.end(), [&](const std::string& t) {
                          return upper(t) == upper(ix.table) || upper(t) == upper(ix.table) + ".DBF";
                        });
    if (wanted) out.push_back(ix);
  }
  return out;
}

void rebuildFolderIndex(Workspace& ws, const std::string& dir, const FolderIndex& index) {
  ws.use(dir + "/" + index.table, OpenMode::Shared, false);
  if (ws.netErr() || !ws.used())
    throw RtError(index.table + ".dbf is held exclusively by another program; " + index.file +
                  " not rebuilt, retry when it is free");
  try {
    ws.createIndex(dir + "/" + base(index.file), index.expression, true);
  } catch (...) {
    ws.close();
    throw;
  }
  ws.close();
}

}  // namespace pos
