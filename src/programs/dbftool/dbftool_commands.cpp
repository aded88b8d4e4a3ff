#include "programs/dbftool/dbftool_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "suite/text_encoding.h"
#include "suite/version.h"
#include "shop/demo_shop.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/os/shown_name.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/expr/expression.h"
#include "platform/table/fitting_indexes.h"
#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_format.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"
#include "shop/folder_care.h"
#include "shop/index_keys.h"
#include "shop/shop_layout.h"
#include "platform/table/current_area_fields.h"

namespace pos {

namespace {

// Every error ends the command with its description.
struct ThrowingHandler : ErrorHandler {
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string lowerAscii(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool hasExt(std::string_view name, std::string_view ext) {
  return name.size() > ext.size() && lowerAscii(std::string(name.substr(name.size() - ext.size()))) == ext;
}

std::string stripExt(std::string_view name, std::string_view ext) {
  std::string n(name);
  if (hasExt(n, ext)) n.resize(n.size() - ext.size());
  return n;
}

std::string rebuildHint(const std::string& table, const std::string& ntx, File& f);
long wholeNumber(const std::string& option, const std::string& text, long lo, long hi);

// What a command was given: the words after its name, its options and how
// text is shown and taken.
struct Request {
  std::string command;
  std::vector<std::string> words;
  std::map<std::string, std::string> options;  // "--index" -> "MASTPOS2", "--csv" -> ""
  std::vector<std::string> keys;                // every --key, in order
  TextCodec text{false};
  bool has(const std::string& o) const { return options.count(o) != 0; }
  const std::string* value(const std::string& o) const {
    auto it = options.find(o);
    return it == options.end() ? nullptr : &it->second;
  }
  // A typed argument (key, expression) as the tables store text.
  std::string typed(const std::string& s) const {
    std::string error;
    auto t = text.take(s, &error);
    if (!t) throw Usage(error + " (--raw passes bytes as typed)");
    return *t;
  }
};

// --- output formats of records

std::string csvField(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

// Stored bytes for JSON, which is UTF-8: the characters they stand for, or
// with --raw each byte from 0x80 up as \u00XX.
std::string jsonText(std::string_view stored, bool raw) {
  if (!raw) return jsonString(cp437ToUtf8(stored));
  std::string out = "\"";
  for (char ch : stored) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      const std::string one = jsonString(std::string_view(&ch, 1));
      out += one.substr(1, one.size() - 2);
    }
  }
  return out + "\"";
}

enum class Format { Tsv, Csv, Json };

class Tool {
 public:
  explicit Tool(std::string command) : command_(std::move(command)), ws_(realFileSystem(), settings_, errors_, clock_) {
    settings_.defaultOpenMode = OpenMode::Shared;
  }

  void openTable(const std::string& table) {
    refuseFolder(table);
    ws_.use(stripExt(table, ".dbf"), OpenMode::Shared, true);
    if (ws_.netErr()) throw RtError("Table is held exclusively by another program: " + table);
  }

  std::string tablePath(const std::string& table) {
    refuseFolder(table);
    const std::string name = stripExt(table, ".dbf") + ".dbf";
    auto p = realFileSystem().resolve(name);
    if (!p) throw RtError(notFoundText(name));
    return *p;
  }

  std::string indexPath(const std::string& ntx) {
    refuseFolder(ntx);
    const std::string name = stripExt(ntx, ".ntx") + ".ntx";
    auto p = realFileSystem().resolve(name);
    if (!p) throw RtError(notFoundText(name));
    return *p;
  }

  std::unique_ptr<File> openFile(const std::string& path, OpenAccess access) {
    std::string why;
    auto f = realFileSystem().open(path, access, &why);
    if (!f) throw RtError("Cannot open " + path + ": " + why);
    return f;
  }

  // A folder given where a table or an index belongs: what to name instead.
  void refuseFolder(const std::string& name) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(name, ec)) return;
    std::string example;
    for (const auto& e : fs::directory_iterator(name, ec)) {
      const std::string file = e.path().filename().string();
      if (!hasExt(file, ".dbf")) continue;
      if (example.empty() || lowerAscii(file) == "mastpos.dbf" ||
          (lowerAscii(example) != "mastpos.dbf" && file < example))
        example = file;
    }
    const std::string dir = name.ends_with("/") ? name : name + "/";
    if (example.empty())
      throw Usage(name + " is a folder and holds no tables (.dbf): give a table or an index by name");
    throw Usage(name + " is a folder: give a table or an index in it, e.g. dbftool " + command_ +
                " " + dir + stripExt(example, ".dbf"));
  }

  // A name without extension: the table, or else the index of that name.
  bool isIndexName(const std::string& name) const {
    if (hasExt(name, ".ntx")) return true;
    if (hasExt(name, ".dbf")) return false;
    return !realFileSystem().resolve(name + ".dbf") && realFileSystem().resolve(name + ".ntx");
  }

  int firstByte(const std::string& table) {
    auto f = openFile(tablePath(table), OpenAccess::Read);
    unsigned char b = 0;
    if (f->readAt(0, &b, 1) != 1) throw RtError("Cannot read " + f->path() + ": the file is empty");
    return b;
  }

  // The stored text of each field of the current record.
  std::vector<std::string> storedFields() {
    const std::string& rec = ws_.area(ws_.current())->recordBytes();
    std::vector<std::string> out;
    size_t at = 1;
    for (const auto& f : ws_.fields()) {
      out.push_back(at < rec.size() ? rec.substr(at, f.length) : std::string());
      at += f.length;
    }
    return out;
  }

  void header(Format fmt) {
    if (fmt == Format::Json) return;
    const char* sep = fmt == Format::Csv ? "," : "\t";
    std::string line = std::string("RECNO") + sep + "DEL";
    for (const auto& f : ws_.fields()) line += sep + f.name;
    line += fmt == Format::Csv ? "\r\n" : "\n";
    std::fputs(line.c_str(), stdout);
  }

  // One record: TSV (record number, '*' when deleted, each field's stored
  // text), CSV (the same, RFC 4180) or a JSON object.
  void record(Format fmt, const Request& rq, bool first = false) {
    const std::vector<std::string> values = storedFields();
    const auto fields = ws_.fields();
    std::string line;
    if (fmt == Format::Json) {
      line = std::string(first ? "" : ",\n") + "  {\"recno\": " + std::to_string(ws_.recno()) +
             ", \"deleted\": " + (ws_.deleted() ? "true" : "false");
      for (size_t i = 0; i < fields.size(); ++i)
        line += ", " + jsonString(fields[i].name) + ": " + jsonText(values[i], rq.has("--raw"));
      line += "}";
    } else if (fmt == Format::Csv) {
      line = std::to_string(ws_.recno()) + "," + (ws_.deleted() ? "*" : "");
      // UTF-8 whatever the locale, so a scheduled export reads as a typed one.
      const TextCodec csvText(!rq.has("--raw"));
      for (const auto& v : values) line += "," + csvField(csvText.show(v));
      line += "\r\n";
    } else {
      line = std::to_string(ws_.recno()) + "\t" + (ws_.deleted() ? "*" : " ");
      for (const auto& v : values) line += "\t" + rq.text.show(v);
      line += "\n";
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
  }

  // Index files of the table's folder that fit it: "NAME.ntx (EXPR)".
  std::vector<std::string> fittingIndexes(const std::string& tablePath, const Request& rq) {
    std::vector<std::string> out;
    namespace fs = std::filesystem;
    for (const auto& i : pos::fittingIndexes(ws_, fs::path(tablePath).parent_path().string()))
      out.push_back(fs::path(i.path).filename().string() + " (" + rq.text.show(i.expression) + ")");
    return out;
  }

  int tableInfo(const std::string& table, const Request& rq) {
    const int b = firstByte(table);
    const std::string path = tablePath(table);
    openTable(table);
    const DbfHeader& h = ws_.area(ws_.current())->table()->header();
    const uint32_t count = ws_.recCount();
    uint32_t deleted = 0;
    for (uint32_t r = 1; r <= count; ++r) {
      workTick();
      ws_.go(r);
      if (ws_.deleted()) ++deleted;
    }
    char date[32] = "never";
    if (h.year > 0) std::snprintf(date, sizeof date, "%04d-%02d-%02d", h.year, h.month, h.day);
    std::printf("table: %s\nrecords: %u\ndeleted records: %u\nlast update: %s\n"
                "first byte: 0x%02X (%s)\nfields:\n",
                path.c_str(), count, deleted, date, b,
                (b == 0x1A || b == 0x04) ? "marked" : "not marked");
    for (const auto& f : ws_.fields())
      std::printf("  %-10s %c %4u %2u\n", f.name.c_str(), f.type, unsigned(f.length),
                  unsigned(f.decimals));
    const auto indexes = fittingIndexes(path, rq);
    std::printf("indexes in its folder that fit it:%s\n", indexes.empty() ? " none" : "");
    for (const auto& i : indexes) std::printf("  %s\n", i.c_str());
    return 0;
  }

  int indexInfo(const std::string& ntx, const Request& rq) {
    const std::string path = indexPath(ntx);
    auto idx = NtxIndex::open(openFile(path, OpenAccess::Read));
    const NtxHeaderInfo& h = idx->header();
    std::vector<NtxEntry> entries;
    auto file = openFile(path, OpenAccess::Read);
    const std::vector<std::string> faults = checkNtxStructure(*file, &entries);
    std::printf("index: %s\nkey expression: %s\nkey length: %u\ndecimals: %u\nunique: %s\n"
                "entries: %zu\nupdate counter: %u\n",
                path.c_str(), rq.text.show(h.expression).c_str(), unsigned(h.keySize),
                unsigned(h.decimals), h.unique ? "yes" : "no", entries.size(), unsigned(h.counter));
    if (!faults.empty()) {
      std::printf("faults: %zu, the first: %s\n", faults.size(), faults[0].c_str());
      return 1;
    }
    return 0;
  }

  int dump(const std::string& table, const Request& rq) {
    const Format fmt = rq.has("--json") ? Format::Json : rq.has("--csv") ? Format::Csv : Format::Tsv;
    openTable(table);
    if (auto index = rq.value("--index")) {
      if (auto other = otherTablesIndex(*index)) return saidOther(*other);
      ws_.addIndex(stripExt(*index, ".ntx"));
      ws_.verifyIndexes();
    }
    header(fmt);
    if (fmt == Format::Json) std::fputs("[\n", stdout);
    bool first = true;
    for (ws_.goTop(); !ws_.eof(); ws_.skip(1)) {
      workTick();
      record(fmt, rq, first);
      first = false;
    }
    if (fmt == Format::Json) std::fputs(first ? "]\n" : "\n]\n", stdout);
    return 0;
  }

  int seek(const std::string& table, const std::string& index, const std::string& key,
           const Request& rq) {
    openTable(table);
    if (auto other = otherTablesIndex(index)) return saidOther(*other);
    ws_.addIndex(stripExt(index, ".ntx"));
    if (!ws_.seek(Value(rq.typed(key)))) {
      std::fputs("not found\n", stderr);
      return 1;
    }
    record(Format::Tsv, rq);
    return 0;
  }

  int index(const std::string& table, const std::string& expr, const std::string& out,
            bool force) {
    openTable(table);
    ws_.createIndex(stripExt(out, ".ntx"), expr, force);
    return 0;
  }

  int check(const std::string& table, const std::string& ntx, const Request& rq);
  int doctor(const std::string& dir, const Request& rq);
  int reindex(const std::string& dir, const std::vector<std::string>& tables, const Request& rq);

  // The key expression in an index's header.
  static Expression keyExpression(const NtxHeaderInfo& hdr, const std::string& path) {
    try {
      return Expression::parse(hdr.expression);
    } catch (const RtError& e) {
      throw RtError("Index " + path + ": " + e.description);
    }
  }

  // Said before an index is opened on the open table: one made for another
  // table is no damage, and rebuilding it would be the wrong advice.
  std::optional<std::string> otherTablesIndex(const std::string& ntx) {
    const std::string path = indexPath(ntx);
    const NtxHeaderInfo hdr = NtxIndex::open(openFile(path, OpenAccess::Read))->header();
    return keyDoesNotFit(ntx, keyExpression(hdr, path), hdr);
  }
  static int saidOther(const std::string& what) {
    std::fprintf(stderr, "dbftool: %s\n", shownMessage(what).c_str());
    return 1;
  }

  // An index made for another table: its key cannot be worked out on the
  // open table's records, or comes out at another length. Not damage.
  std::optional<std::string> keyDoesNotFit(const std::string& ntx, const Expression& expr,
                                           const NtxHeaderInfo& hdr) {
    const std::string file = std::filesystem::path(stripExt(ntx, ".ntx")).filename().string() + ".ntx";
    const std::string& text = hdr.expression;
    CurrentAreaFields names(ws_);
    ws_.goTop();  // the first record, or the blank one of an empty table
    Value key;
    try {
      key = expr.eval(names);
    } catch (const RtError& e) {
      const bool bareName = !text.empty() && text.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
      if (bareName) return file + " is an index on " + text + ", a field " + ws_.alias() + " does not have";
      return file + " is an index on " + text + ", which " + ws_.alias() + "'s fields do not give (" +
             e.description + ")";
    }
    if (const size_t length = keyLengthOf(key, hdr.keySize); length != hdr.keySize)
      return file + " holds keys of " + std::to_string(hdr.keySize) + " bytes, but " + text +
             " gives " + std::to_string(length) + " on " + ws_.alias() +
             ": it is an index of another table";
    return std::nullopt;
  }

  int mark(const std::string& table, bool on) {
    auto f = openFile(tablePath(table), OpenAccess::ReadWrite);
    unsigned char b = 0;
    if (f->readAt(0, &b, 1) != 1) throw RtError("Cannot read " + f->path() + ": the file is empty");
    if (f->conflicts(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Shared))
      throw RtError(table + " is held exclusively by another program; left as it is");
    if (b != 0x03 && b != 0x04 && b != 0x1A) {
      std::fprintf(stderr, "first byte is 0x%02X, not a table of this suite; left alone\n", b);
      return 1;
    }
    const unsigned char nb = on ? 0x1A : 0x03;
    f->writeAt(0, &nb, 1);
    return 0;
  }

 private:
  std::string command_;
  Settings settings_;
  ThrowingHandler errors_;
  SteadyClock clock_;
  Workspace ws_;
};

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
      if (++seen[e.recno] > 1) continue;
      ws_.go(e.recno);
      std::string want;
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
  const size_t shown = std::min<size_t>(faults.size(), 50);
  for (size_t i = 0; i < shown; ++i) std::printf("%s\n", faults[i].c_str());
  if (faults.size() > shown) std::printf("... and %zu more faults\n", faults.size() - shown);
  std::fprintf(stderr, "dbftool: %s is damaged (%zu faults); %s\n", shownName(indexPath(ntx)).c_str(),
               faults.size(), shownMessage(rebuildHint(table, ntx, *file)).c_str());
  return 1;
}

int Tool::doctor(const std::string& dir, const Request& rq) {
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

// --key NAME=EXPRESSION, given once or more.
GivenKeys givenKeys(const Request& rq) {
  GivenKeys keys;
  for (const std::string& k : rq.keys) {
    const size_t eq = k.find('=');
    if (eq == 0 || eq == std::string::npos || eq + 1 == k.size())
      throw Usage("--key takes NAME=EXPRESSION, not \"" + k + "\"");
    keys[stripExt(k.substr(0, eq), ".ntx")] = rq.typed(k.substr(eq + 1));
  }
  return keys;
}

// A wait for a lock is told once after 10 s, naming the file; --max-wait gives up.
LockWaitNotice waitNotice(const Request& rq) {
  double maxWait = -1;
  if (auto v = rq.value("--max-wait")) maxWait = double(wholeNumber("--max-wait", *v, 0, 86'400));
  auto told = std::make_shared<std::string>();
  return [maxWait, told](const std::string& path, double seconds) {
    if (maxWait >= 0 && seconds >= maxWait) return false;
    if (seconds >= 10 && *told != path) {
      *told = path;
      std::fprintf(stderr, "dbftool: waiting for %s: another program holds its lock (10 s so far)\n",
                   shownName(std::filesystem::path(path).filename().string()).c_str());
    }
    return true;
  };
}

int Tool::reindex(const std::string& dir, const std::vector<std::string>& tables, const Request& rq) {
  const GivenKeys keys = givenKeys(rq);
  const FolderExamination exam = examineFolder(realFileSystem(), dir, {}, shopLayout(), keys);
  const std::vector<FolderIndex> todo = indexesToRebuild(exam, tables);
  const LockWaitNotice notice = waitNotice(rq);
  const bool progress = isatty(2) == 1;
  int refused = 0, failed = 0;
  size_t done = 0, left = 0;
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
      noteKeys(realFileSystem(), dir, std::vector<KeptIndex>{{stripExt(ix.file, ".ntx"), ix.table, ix.expression, ix.unique}});
    } catch (const RtError& e) {
      std::fprintf(stderr, "dbftool: %s\n", shownMessage(e.description).c_str());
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
  if (refused) return 2;
  return sound && !failed && !left && !unreadable ? 0 : 1;
}

// The command that mends an index, with the key expression its header
// holds (also after a rebuild cut short, whose header lacks only the signature).
std::string rebuildHint(const std::string& table, const std::string& ntx, File& f) {
  char head[ntx::kExpressionOffset + ntx::kExpressionBytes] = {};
  std::string expr;
  if (f.readAt(0, head, sizeof head) == sizeof head)
    expr.assign(head + ntx::kExpressionOffset,
                strnlen(head + ntx::kExpressionOffset, ntx::kExpressionBytes - 1));
  if (expr.empty()) expr = "KEY-EXPRESSION";
  return "rebuild it with: dbftool index " + table + " '" + expr + "' " + ntx + " --force";
}

// The demo shop replaces files: never a shop's tables unless asked, and
// never one that another program holds exclusively.
void checkDemoFolder(const std::string& dir, bool force) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return;
  if (!fs::is_directory(dir, ec)) throw Usage(dir + " is not a folder");
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    std::string ext = name.size() > 4 ? upperAscii(name.substr(name.size() - 4)) : "";
    if (ext != ".DBF" && ext != ".NTX") continue;
    if (!force)
      throw Usage(dir + " already holds tables or indexes (" + name +
                  "); add --force to replace them with the demo shop");
    auto f = realFileSystem().open(entry.path().string(), OpenAccess::Read);
    if (f && f->conflicts(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Shared))
      throw RtError(name + " is held exclusively by another program; the demo shop is not written",
                    "demo", name);
  }
}

// A whole number in [lo, hi] for an option, or a Usage error saying why not.
long wholeNumber(const std::string& option, const std::string& text, long lo, long hi) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits)
    throw Usage(option + " needs a whole number, not \"" + text + "\"");
  if (text.size() > 10 || std::stol(text) < lo || std::stol(text) > hi)
    throw Usage(option + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + text);
  return std::stol(text);
}

// --- the commands, one row each: the help texts and the parser come from here

struct OptionDef {
  const char* name;   // "--index"
  const char* value;  // "NTX", or "" for a switch
};

struct CommandDef {
  const char* name;
  const char* args;     // what follows the name, for the usage lines
  const char* summary;  // for dbftool --help, lines after the first indented
  const char* details;  // the rest of dbftool COMMAND --help
  size_t minWords, maxWords;
  std::vector<OptionDef> options;
  int (*run)(Tool&, const Request&);
};

const std::vector<CommandDef>& commands() {
  static const std::vector<CommandDef> table = {
      {"info", "TABLE | INDEX.ntx",
       "a table: fields, record and deleted counts, last update, first byte and\n"
       "mark, the index files of its folder that fit it; an index (.ntx): key\n"
       "expression, key length, unique flag, entries, update counter",
       "A name ending in .ntx is an index, one ending in .dbf a table; a name\n"
       "without either is the table of that name, or else the index.\n"
       "Exit status 1 when an index's structure has faults (dbftool check).\n",
       1, 1, {},
       [](Tool& t, const Request& rq) {
         const std::string& name = rq.words[0];
         if (t.isIndexName(name)) return t.indexInfo(name, rq);
         return t.tableInfo(name, rq);
       }},
      {"dump", "TABLE [--index NTX] [--csv | --json]",
       "every record: a header line, then record number, '*' when deleted and\n"
       "each field's stored text, tab-separated; in record or index order",
       "  --index NTX   in the order of this index\n"
       "  --csv         RFC 4180: comma-separated, quoted where needed, CRLF line\n"
       "                ends, a header row RECNO,DEL,fields; DEL is * when deleted\n"
       "  --json        an array of objects {\"recno\", \"deleted\", FIELD: text}\n"
       "CSV and JSON are UTF-8 whatever the locale (JSON with --raw: bytes from\n"
       "0x80 up as \\u0080-\\u00ff); CSV with --raw keeps the stored bytes.\n",
       1, 1, {{"--index", "NTX"}, {"--csv", ""}, {"--json", ""}},
       [](Tool& t, const Request& rq) {
         if (rq.has("--csv") && rq.has("--json")) throw Usage("--csv and --json exclude each other");
         return t.dump(rq.words[0], rq);
       }},
      {"seek", "TABLE NTX KEY",
       "the first entry whose key begins with KEY, as a dump line; \"not found\"\n"
       "and status 1 when there is none",
       "KEY is text as typed; under a UTF-8 locale its characters are taken as\n"
       "their code page 437 bytes (\"Ü\" is 0x9A), unless --raw.\n",
       3, 3, {},
       [](Tool& t, const Request& rq) { return t.seek(rq.words[0], rq.words[1], rq.words[2], rq); }},
      {"index", "TABLE EXPR OUT [--force]",
       "build index OUT(.ntx) on the key expression EXPR; never over a table,\n"
       "and over an index on another key only with --force",
       "The table is read shared; OUT is written under the index lock.\n"
       "  --force   replace an index whose key expression differs from EXPR\n",
       3, 3, {{"--force", ""}},
       [](Tool& t, const Request& rq) {
         return t.index(rq.words[0], rq.typed(rq.words[1]), rq.words[2], rq.has("--force"));
       }},
      {"check", "TABLE NTX",
       "verify an index against its table; status 0 when sound, otherwise the\n"
       "faults and status 1",
       "Checks the page structure, the order of the keys, and that every record\n"
       "has exactly one entry whose key the expression gives.\n",
       2, 2, {},
       [](Tool& t, const Request& rq) { return t.check(rq.words[0], rq.words[1], rq); }},
      {"doctor", "DIR",
       "examine every table and index of a shop folder; one line per finding\n"
       "with what to do; status 0 when all is sound, otherwise 1",
       "Tables: header, record count against the file size, end byte, the\n"
       "file-signature mark. Indexes: structure, key order, every record exactly\n"
       "once, keys equal to what the key expression gives. Nothing is changed.\n",
       1, 1, {},
       [](Tool& t, const Request& rq) { return t.doctor(rq.words[0], rq); }},
      {"reindex", "DIR [TABLE...] [--key NAME=EXPR]... [--max-wait S]",
       "rebuild every index of the folder, or those of the named tables, from\n"
       "what is known of each: its own header, the keys noted in the folder, the\n"
       "shop's layout, or --key",
       "Each table is opened shared and its index built in a new file while its\n"
       "append lock is held, then put in place under the index lock, so other\n"
       "programs may keep working; a table held exclusively by another program\n"
       "is refused (status 2) and the others are still rebuilt. An index that\n"
       "cannot be rebuilt is named and left as it was. Status 0 only when every\n"
       "index and table in question is sound afterwards, otherwise 1.\n"
       "  --key NAME=EXPR  the key expression of index NAME, when nothing else knows it\n"
       "  --max-wait S     give up a lock another program holds after S seconds\n"
       "                   (a wait is told after 10 s)\n"
       "Progress on standard error when it is a terminal.\n",
       1, 1000, {{"--key", "NAME=EXPR"}, {"--max-wait", "S"}},
       [](Tool& t, const Request& rq) {
         return t.reindex(rq.words[0], std::vector<std::string>(rq.words.begin() + 1, rq.words.end()), rq);
       }},
      {"mark", "TABLE",
       "set the first-byte mark (0x1A)",
       "Only a first byte of 0x03, 0x04 or 0x1A is changed; others give status 1.\n",
       1, 1, {},
       [](Tool& t, const Request& rq) { return t.mark(rq.words[0], true); }},
      {"unmark", "TABLE",
       "clear the first-byte mark (0x03)",
       "Only a first byte of 0x03, 0x04 or 0x1A is changed; others give status 1.\n",
       1, 1, {},
       [](Tool& t, const Request& rq) { return t.mark(rq.words[0], false); }},
      {"demo", "DIR [--items N] [--seed S] [--force]",
       "write the demo shop (tables and indexes) into DIR; a folder that\n"
       "already holds tables or indexes only with --force",
       "  --items N   items in MASTPOS (1 to 10,000,000; the default shop without)\n"
       "  --seed S    another shop of the same size\n"
       "  --force     replace the tables and indexes of DIR (never a table that\n"
       "              another program holds exclusively)\n",
       1, 1, {{"--items", "N"}, {"--seed", "S"}, {"--force", ""}},
       [](Tool&, const Request& rq) {
         checkDemoFolder(rq.words[0], rq.has("--force"));
         long items = -1;
         unsigned seed = 1;
         if (auto v = rq.value("--items")) items = wholeNumber("--items", *v, 1, 10'000'000);
         if (auto v = rq.value("--seed")) seed = unsigned(wholeNumber("--seed", *v, 0, 4'294'967'295));
         try {
           writeDemoShop(realFileSystem(), rq.words[0], items, seed);
         } catch (const std::filesystem::filesystem_error& e) {
           throw RtError("cannot make the folder " + rq.words[0] + ": " + e.code().message());
         }
         return 0;
       }},
  };
  return table;
}

const CommandDef* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (name == c.name) return &c;
  return nullptr;
}

std::string commandHelp(const CommandDef& c) {
  std::string s = std::string("Usage: dbftool ") + c.name + " " + c.args + " [--raw]\n\n";
  std::string summary = c.summary;
  s += char(std::toupper(static_cast<unsigned char>(summary[0]))) + summary.substr(1) + ".\n";
  if (*c.details) s += std::string("\n") + c.details;
  s += "\n  --raw   bytes as stored and as typed, whatever the locale\n"
       "  --help  this text\n";
  return s;
}

// Words after the command: positional words and the command's options. Only
// words starting with "--" are read as options.
Request parseRequest(const CommandDef& c, const std::vector<std::string>& a, bool utf8) {
  Request rq;
  for (size_t i = 1; i < a.size(); ++i) {
    const std::string& w = a[i];
    // Words that begin with "-" are options, never names: a folder or table
    // called "--help" is never made or touched by mistake.
    if (w.size() > 1 && w[0] == '-') {
      if (w == "--raw") {
        rq.options[w] = "";
        continue;
      }
      const OptionDef* o = nullptr;
      for (const auto& d : c.options)
        if (w == d.name) o = &d;
      if (!o) throw Usage("unknown option \"" + w + "\" for " + c.name);
      if (*o->value) {
        if (i + 1 >= a.size()) throw Usage(w + " needs a value: " + o->value);
        rq.options[w] = a[++i];
        if (w == "--key") rq.keys.push_back(a[i]);
      } else {
        rq.options[w] = "";
      }
      continue;
    }
    rq.words.push_back(w);
  }
  if (rq.words.size() < c.minWords || rq.words.size() > c.maxWords)
    throw Usage(std::string(c.name) + " takes " + c.args);
  rq.text = TextCodec(utf8 && !rq.has("--raw"));
  rq.command = c.name;
  return rq;
}

}  // namespace

std::string dbftoolHelp() {
  std::string s =
      "Usage: dbftool COMMAND ARGS... [--raw]\n"
      "       dbftool COMMAND --help | dbftool --help | dbftool --version\n"
      "Tables and indexes are found without regard to letter case; \".dbf\" and\n"
      "\".ntx\" may be left out. Tables are opened shared and read whatever their\n"
      "first byte (the file-signature mark is reported and left as it is).\n"
      "Under a UTF-8 locale text is shown and typed as characters (code page 437\n"
      "in the files); --raw keeps the bytes.\n\n";
  for (const auto& c : commands()) {
    std::string head = std::string("  ") + c.name + " " + c.args;
    std::string summary = c.summary;
    std::string indent(4, ' ');
    size_t at = 0;
    for (size_t nl; (nl = summary.find('\n', at)) != std::string::npos; at = nl + 1)
      summary.insert(nl + 1, indent), nl += indent.size();
    s += head + "\n" + indent + summary + "\n";
  }
  s += "\nWords beginning with \"-\" are options, never names.\n"
       "Exit status: 0 success, 1 a check failed, a file is damaged or a key was\n"
       "not found, 2 bad arguments or a file that cannot be read or written (the\n"
       "message says which and why).\n";
  return s;
}

int runDbftool(const std::vector<std::string>& a) {
  try {
    const std::string& cmd = a[0];
    const CommandDef* c = findCommand(cmd);
    if (!c) throw Usage("unknown command \"" + cmd + "\"");
    for (size_t i = 1; i < a.size(); ++i) {
      if (a[i] == "--help" || a[i] == "-h") {
        std::fputs(commandHelp(*c).c_str(), stdout);
        return 0;
      }
    }
    static const bool utf8 = environmentIsUtf8();
    const Request rq = parseRequest(*c, a, utf8);
    Tool t(cmd);
    return c->run(t, rq);
  } catch (const Usage& u) {
    std::fprintf(stderr, "dbftool: %s (try dbftool %s--help)\n", shownMessage(u.what()).c_str(),
                 findCommand(a[0]) ? (a[0] + " ").c_str() : "");
    return 2;
  } catch (const RtError& e) {
    std::fprintf(stderr, "dbftool: %s\n", shownMessage(e.description).c_str());
    // A damaged file is a failed check, like the faults check lists.
    return e.damagedFile ? 1 : 2;
  } catch (const std::filesystem::filesystem_error& e) {
    std::fprintf(stderr, "dbftool: %s: %s\n", shownName(e.path1().string()).c_str(), e.code().message().c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dbftool: %s\n", shownMessage(e.what()).c_str());
    return 2;
  }
}

std::string dbftoolCommandHelp(const std::string& command) {
  const CommandDef* c = findCommand(command);
  return c ? commandHelp(*c) : std::string();
}

}  // namespace pos
