/*
 * Examines a shop folder and plans how to repair its indexes. examineFolder lists the .dbf and
 * .ntx entries and flags entries that are not ordinary files. It checks each table's raw bytes and
 * works out which indexes the shop keeps from the noted keys, the layout and the keys the caller
 * gives. It reports the kept indexes that are missing. Then, for each index file, it checks the
 * structure and header, finds the table the key fits and compares every entry's key with the
 * expression on its record. Findings carry a remedy command. indexesToRebuild picks from the
 * result, and rebuildFolderIndex rebuilds one index while holding its table's append lock.
 */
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
#include "platform/table/lock_layout.h"
#include "shop/index_keys.h"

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
  // The name must be longer than the extension and is compared in upper case, so "mastpos.Dbf"
  // matches ".DBF" and ".dbf" alone does not.
  return name.size() > 4 && upper(name.substr(name.size() - 4)) == ext;
}

// Drops the last four characters, the extension, which callers have checked.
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
  // At most 8194 header bytes are read, fewer when the file is shorter; parseDbfHeader judges from
  // those.
  std::string head(std::min<uint64_t>(size, 32 + 32 * 255 + 2), '\0');
  head.resize(f->readAt(0, head.data(), head.size()));
  DbfHeader h;
  try {
    h = parseDbfHeader(head, name, true);
  } catch (const RtError& e) {
    return add("header unreadable: " + e.description, "restore " + name + " from the backup");
  }
  const auto first = static_cast<unsigned char>(head[0]);
  // A marked table is reported, and the checks below still run on it.
  if (first == kDbfMarked || first == kDbfMarkedAlt)
    add("marked (first byte 0x" + std::string(first == kDbfMarked ? "1A" : "04") +
            "): no program opens it",
        "when no program is working on it: dbftool unmark " + table);
  // The size the header promises: a 162-byte header with 10 records of 29 bytes gives 452.
  const uint64_t records = uint64_t(h.headerLength) + uint64_t(h.recCount) * h.recordLength;
  if (size < records) {
    // A file shorter than its header holds 0 whole records.
    const uint64_t whole = size < h.headerLength ? 0 : (size - h.headerLength) / h.recordLength;
    add("cut short: the header counts " + std::to_string(h.recCount) + " records, the file holds " +
            std::to_string(whole),
        "restore " + name + " from the backup");
    return;
  }
  const uint64_t extra = size - records;
  unsigned char end = 0;
  // At least one whole record past the count means the header counts too few: 59 extra bytes with
  // 29-byte records reports recCount + 2.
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
  // A stable sort puts tables whose base name begins the index's name first, longer names first,
  // and leaves the rest in sorted order. For index MASTPOS1 and tables GROUP, MAST and MASTPOS,
  // the order is MASTPOS, MAST, GROUP.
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
    // A table that could not be opened is returned only when its name begins the index's name;
    // otherwise the next table is tried.
    if (!ws.used()) {
      if (named) return base(t);
      continue;
    }
    try {
      ws.goTop();
      // The expression is evaluated on the first record; any exception means the fields do not
      // fit, so the next table is tried.
      expr.eval(fields);
      ws.close();
      return base(t);
    } catch (const std::exception&) {
      ws.close();
    }
  }
  // An empty name means no table of the folder fits.
  return {};
}

// Every record once, each key as the expression gives it.
void checkKeys(Workspace& ws, const std::string& dir, const FolderIndex& ix,
               const Expression& expr, const NtxHeaderInfo& hdr,
               const std::vector<NtxEntry>& entries,
               const std::function<std::string(std::string_view)>& show,
               std::vector<std::string>& faults) {
  try {
    // A table that throws on opening is reported as unreadable; one that opens as not used is
    // taken as held exclusively by another program.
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
  // One counter per record number, with slot 0 unused.
  std::vector<uint32_t> seen(size_t(count) + 1, 0);
  CurrentAreaFields names(ws);
  for (const auto& e : entries) {
    workTick();
    if (e.recno < 1 || e.recno > count) {
      faults.push_back("an entry for record " + std::to_string(e.recno) + " beyond the table's " +
                       std::to_string(count) + " records");
      continue;
    }
    // A record listed again is only counted; its key is compared on first sight.
    if (++seen[e.recno] > 1) continue;
    ws.go(e.recno);
    // The key the expression gives, formed with the index's key size and decimals, so it compares
    // byte for byte with the stored key.
    const std::string want = indexKeyBytes(expr.eval(names), hdr.keySize, hdr.decimals);
    if (want != e.key)
      faults.push_back("record " + std::to_string(e.recno) + ": key \"" + show(e.key) +
                       "\" where the expression gives \"" + show(want) + "\"");
  }
  // Every record is checked for its entry count: a record listed twice reports "has 2 entries".
  for (uint32_t r = 1; r <= count; ++r) {
    if (seen[r] == 0) faults.push_back("record " + std::to_string(r) + " has no entry");
    if (seen[r] > 1)
      faults.push_back("record " + std::to_string(r) + " has " + std::to_string(seen[r]) + " entries");
  }
  ws.close();
}

}  // namespace

bool FolderExamination::hasFinding(const std::string& file) const {
  // File names are compared without regard to case.
  return std::any_of(findings.begin(), findings.end(),
                     [&](const CareFinding& f) { return upper(f.file) == upper(file); });
}

FolderExamination examineFolder(FileSystem& files, const std::string& dir,
                                const std::function<std::string(std::string_view)>& showText,
                                const ShopLayout& layout, const GivenKeys& given) {
  // Without a display function, text is shown as it is.
  const auto show = showText ? showText : [](std::string_view s) { return std::string(s); };
  FolderExamination exam;
  exam.dir = dir;
  const std::string reindex = "dbftool reindex " + dir;
  std::vector<std::string> ntx;
  std::vector<std::string> present;  // every table or index name, whatever it is
  // A bad entry gets a finding whose remedy moves it aside; a table is also listed as unreadable,
  // while an index is rebuilt by reindex.
  auto badEntry = [&](const std::string& name, const char* what) {
    const bool table = hasExt(name, ".DBF");
    exam.findings.push_back({name, std::string(what) + ", not " + (table ? "a table" : "an index"),
                             "move it away: mv " + dir + "/" + name + " " + dir + "/" + name +
                                 ".away; then " + (table ? "restore " + name + " from the backup"
                                                         : reindex)});
    if (table) exam.unreadableTables.push_back(base(name));
  };
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) throw RtError("Cannot read the folder " + dir + ": " + ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) throw RtError("Cannot read the folder " + dir + ": " + ec.message());
    const std::string name = it->path().filename().string();
    if (!hasExt(name, ".DBF") && !hasExt(name, ".NTX")) continue;
    present.push_back(name);
    std::error_code one;
    // Comparing the link's own status with its target's finds a link to nothing; an error while
    // reading status leaves the file counted as no ordinary file.
    const fs::file_status link = it->symlink_status(one);
    const fs::file_status target = it->status(one);
    if (fs::is_symlink(link) && !fs::exists(target)) {
      badEntry(name, "a link to nothing");
    } else if (fs::is_directory(target)) {
      badEntry(name, "a folder");
    } else if (fs::is_fifo(target)) {
      badEntry(name, "a FIFO");
    } else if (!fs::is_regular_file(target)) {
      badEntry(name, "no ordinary file");
    } else if (hasExt(name, ".DBF")) {
      exam.tables.push_back(name);
    } else {
      ntx.push_back(name);
    }
  }
  // Only a folder with neither tables nor indexes is refused.
  if (present.empty()) throw RtError("No tables or indexes in " + dir + ": not a shop folder");
  std::sort(exam.tables.begin(), exam.tables.end());
  std::sort(ntx.begin(), ntx.end());
  auto isPresent = [&](const std::string& file) {
    return std::any_of(present.begin(), present.end(), [&](const std::string& p) { return upper(p) == upper(file); });
  };
  for (const auto& t : exam.tables) {
    const size_t before = exam.findings.size();
    examineTableFile(files, dir, t, exam.findings);
    for (size_t i = before; i < exam.findings.size(); ++i)
      if (exam.findings[i].remedy.rfind("restore", 0) == 0 || exam.findings[i].remedy.rfind("check", 0) == 0) {
        exam.unreadableTables.push_back(base(t));
        break;
      }
  }

  // What is known of each index besides its header: noted, else the layout.
  const std::vector<KeptIndex> noted = readNotedKeys(files, dir);
  // The noted key is taken before the layout's.
  auto known = [&](const std::string& file) -> std::optional<KeptIndex> {
    if (auto k = notedKey(noted, file)) return k;
    if (const KeptIndex* k = layout.index(file)) return *k;
    return std::nullopt;
  };
  // The indexes the shop keeps: every noted one, and the layout's whose
  // table is in the folder.
  std::vector<KeptIndex> kept = noted;
  for (const KeptIndex& k : layout.indexes)
    if (!notedKey(kept, k.file) && isPresent(k.table + ".dbf")) kept.push_back(k);
  for (const auto& [name, expression] : given)
    if (!notedKey(kept, name) && !isPresent(name + ".ntx")) kept.push_back({name, "", expression});

  Settings settings;
  RaisingErrors errors;
  SteadyClock clock;
  Workspace ws(files, settings, errors, clock);
  std::vector<KeptIndex> seenSound;
  for (const KeptIndex& k : kept) {
    // A missing table is reported once for each kept index on it; the unreadable list is made
    // unique at the end, but the findings are not.
    if (!k.table.empty() && !isPresent(k.table + ".dbf")) {
      exam.findings.push_back({k.table + ".dbf", "missing: the shop's index " + k.file + ".ntx belongs to it",
                               "restore " + k.table + ".dbf from the backup, then: " + reindex + " " + k.table});
      exam.unreadableTables.push_back(k.table);
    }
    // Only missing indexes go on from here; present ones are examined in the loop over index
    // files.
    if (isPresent(k.file + ".ntx")) continue;
    FolderIndex ix{k.file + ".ntx", k.table, k.expression, k.unique};
    if (ix.table.empty()) ix.table = tableOf(ws, exam.tables, dir, ix.file, Expression::parse(k.expression));
    exam.findings.push_back({ix.file, "missing: the shop keeps it, the index on " + show(k.expression) +
                                          (ix.table.empty() ? "" : " of " + ix.table),
                             reindex + (ix.table.empty() ? "" : " " + ix.table)});
    exam.indexes.push_back(ix);
  }
  // An index name that is a bad entry is still listed as an index, with whatever is known of it,
  // so that it can be rebuilt.
  for (const auto& name : present)
    if (hasExt(name, ".NTX") && std::find(ntx.begin(), ntx.end(), name) == ntx.end()) {
      const auto k = known(name);
      exam.indexes.push_back({name, k ? k->table : "", k ? k->expression : "", k && k->unique});
    }

  for (const auto& name : ntx) {
    FolderIndex ix{name, {}, {}};
    const auto k = known(name);
    const auto givenKey = [&]() -> std::optional<std::string> {
      for (const auto& [n, e] : given)
        if (upper(n) == upper(base(name)) || upper(n) == upper(name)) return e;
      return std::nullopt;
    }();
    std::vector<NtxEntry> entries;
    std::vector<std::string> faults;
    std::optional<NtxHeaderInfo> hdr;
    try {
      auto f = files.open(dir + "/" + name, OpenAccess::Read);
      if (!f) throw RtError("cannot be opened");
      faults = checkNtxStructure(*f, &entries);
      // The header is read on a second open; if either step throws, hdr stays empty and the
      // message becomes a fault.
      hdr = NtxIndex::open(files.open(dir + "/" + name, OpenAccess::Read))->header();
    } catch (const RtError& e) {
      faults.push_back(e.description);
    }
    // Without a header, the key comes from what is noted or laid out, then from a given key. Its
    // table is sought only for a given key, and a parse error there leaves the table unknown.
    if (!hdr) {
      // Rebuilt from what is known of it, never from a guess.
      if (k) {
        ix.table = k->table;
        ix.expression = k->expression;
        ix.unique = k->unique;
      } else if (givenKey) {
        ix.expression = *givenKey;
        try {
          ix.table = tableOf(ws, exam.tables, dir, name, Expression::parse(*givenKey));
        } catch (const RtError&) {
        }
      }
      const std::string fault = faults.empty() ? "header unreadable" : faults[0];
      // An index with no known key can be rebuilt only once the user names the key, as the remedy
      // says.
      if (ix.expression.empty())
        exam.findings.push_back({name, fault + "; its key is not known",
                                 reindex + " --key " + base(name) + "=EXPRESSION (the key it was built on)"});
      else
        exam.findings.push_back({name, fault, reindex + (ix.table.empty() ? "" : " " + ix.table)});
      exam.indexes.push_back(ix);
      continue;
    }
    ix.expression = hdr->expression;
    ix.unique = hdr->unique;
    try {
      const Expression expr = Expression::parse(hdr->expression);
      ix.table = tableOf(ws, exam.tables, dir, name, expr);
      // No fitting table, but a known one: that table is probably missing or unreadable, so the
      // keys stay unchecked.
      if (ix.table.empty() && k && !k->table.empty()) {
        // Its own table is missing or cannot be read: said above.
        ix.table = k->table;
        faults.push_back("not checked: its table " + k->table + " cannot be read (see above)");
      } else if (k && !k->table.empty() && upper(k->table) != upper(ix.table)) {
        // Another table's index under the name of one the shop keeps.
        exam.findings.push_back({name, "holds the key " + show(hdr->expression) + (ix.table.empty() ? "" : " of " + ix.table) +
                                           ", where the shop keeps the index on " + show(k->expression) + " of " + k->table,
                                 reindex + " " + k->table});
        ix.table = k->table;
        ix.expression = k->expression;
        ix.unique = k->unique;
        exam.indexes.push_back(ix);
        continue;
      }
      if (ix.table.empty()) {
        exam.findings.push_back({name, "no table of the folder fits its key " + show(hdr->expression),
                                 "delete it if no program uses it: rm " + dir + "/" + name});
      } else if (faults.empty()) {
        // Keys are compared only when the structure check found nothing.
        checkKeys(ws, dir, ix, expr, *hdr, entries, show, faults);
      }
    } catch (const RtError& e) {
      faults.push_back(e.description);
      ws.close();
    }
    // Only an index with no faults and a known table is sound, and only sound indexes have their
    // keys noted.
    if (faults.empty() && !ix.table.empty()) {
      ix.sound = true;
      seenSound.push_back({base(name), ix.table, ix.expression, ix.unique});
    }
    // At most three faults are listed: five faults give three findings and "... and 2 more
    // faults".
    const size_t shown = std::min<size_t>(faults.size(), 3);
    const std::string rebuild = reindex + " " + ix.table;
    for (size_t i = 0; i < shown; ++i) {
      // An index whose table cannot be read waits for the table to be mended.
      const bool unchecked = faults[i].rfind("not checked", 0) == 0 || faults[i].rfind("its table", 0) == 0;
      exam.findings.push_back({name, faults[i], ix.table.empty() || unchecked ? "" : rebuild});
    }
    if (faults.size() > shown)
      exam.findings.push_back({name, "... and " + std::to_string(faults.size() - shown) + " more faults",
                               ix.table.empty() ? "" : rebuild});
    exam.indexes.push_back(ix);
  }
  if (!seenSound.empty()) noteKeys(files, dir, seenSound);
  // Indexes are sorted by file name, and the unreadable tables are sorted so that std::unique
  // removes repeats.
  std::sort(exam.indexes.begin(), exam.indexes.end(),
            [](const FolderIndex& a, const FolderIndex& b) { return a.file < b.file; });
  std::sort(exam.unreadableTables.begin(), exam.unreadableTables.end());
  exam.unreadableTables.erase(std::unique(exam.unreadableTables.begin(), exam.unreadableTables.end()),
                              exam.unreadableTables.end());
  return exam;
}

std::vector<FolderIndex> indexesToRebuild(const FolderExamination& exam,
                                          const std::vector<std::string>& tables) {
  std::vector<FolderIndex> out;
  auto named = [](const std::string& t, const std::string& table) {
    return upper(t) == upper(table) || upper(t) == upper(table) + ".DBF";
  };
  // Every named table must be in the folder or be an index's table, or the call throws before
  // anything is picked; names match in any case, with or without ".dbf".
  for (const auto& t : tables) {
    const bool known = std::any_of(exam.tables.begin(), exam.tables.end(), [&](const std::string& n) {
      return named(t, base(n));
    }) || std::any_of(exam.indexes.begin(), exam.indexes.end(), [&](const FolderIndex& i) { return named(t, i.table); });
    if (!known) throw RtError("No table " + t + " in the folder");
  }
  for (const auto& ix : exam.indexes) {
    // An empty list picks every index, including those with no key or table, which
    // rebuildFolderIndex then refuses.
    const bool wanted = tables.empty() || std::any_of(tables.begin(), tables.end(), [&](const std::string& t) {
                          return named(t, ix.table);
                        });
    if (wanted) out.push_back(ix);
  }
  return out;
}

void rebuildFolderIndex(Workspace& ws, const std::string& dir, const FolderIndex& index,
                        const LockWaitNotice& notice) {
  // Both checks throw before anything is opened, so nothing in the folder changes.
  if (index.expression.empty())
    throw RtError(index.file + ": its key is not known; not rebuilt. Name it: dbftool reindex " + dir +
                  " --key " + base(index.file) + "=EXPRESSION");
  if (index.table.empty())
    throw RtError(index.file + ": no table of the folder fits its key " + index.expression + "; not rebuilt");
  ws.use(dir + "/" + index.table, OpenMode::Shared, false);
  // A failed open is taken as an exclusive hold by another program.
  if (ws.netErr() || !ws.used())
    throw RtError(index.table + ".dbf is held exclusively by another program; " + index.file +
                  " not rebuilt, retry when it is free");
  struct Close {
    Workspace& ws;
    // Closes the table on every exit from here on, the throws included.
    ~Close() { ws.close(); }
  } close{ws};
  // The append lock on a file of our own: the engine's reads of the table
  // do not meet it, another program's append waits for it.
  auto table = ws.fs().open(*ws.fs().resolve(dir + "/" + index.table + ".dbf"), OpenAccess::ReadWrite);
  if (!table) throw RtError("Cannot open " + index.table + ".dbf to hold its appends; " + index.file + " not rebuilt");
  // If the wait ends without the lock, the call throws and the index file is not touched.
  if (!waitForLock(*table, locks::kAppendOffset, locks::kAppendLength, LockKind::Exclusive, ws.clock(), notice))
    throw RtError("Gave up waiting for the append lock of " + index.table + ".dbf; " + index.file +
                  " is left as it was");
  struct Unlock {
    File& f;
    // Declared after Close, so it runs first: the append lock is released before the table is
    // closed. An error on unlocking is swallowed so that the destructor never throws.
    ~Unlock() {
      try {
        f.unlock(locks::kAppendOffset, locks::kAppendLength);
      } catch (...) {
      }
    }
  } unlock{*table};
  // The caller's notice is used while the index is built, and the previous one is restored whether
  // the build succeeds or throws.
  const LockWaitNotice before = ws.lockWaitNotice();
  ws.setLockWaitNotice(notice);
  try {
    ws.createIndex(dir + "/" + base(index.file), index.expression, true);
  } catch (...) {
    ws.setLockWaitNotice(before);
    throw;
  }
  ws.setLockWaitNotice(before);
}

}  // namespace pos
