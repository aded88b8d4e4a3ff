/*
 * Carries out dbftool's commands, with one Tool per command holding a Workspace that opens tables
 * shared and ends a command on any runtime error. runDbftool dispatches on the first word: demo
 * writes the demo shop without a Tool, and each other command checks its argument count and then
 * calls one Tool method. Tables and indexes go through the workspace by names without ".dbf" or
 * ".ntx", while the first-byte reads and writes go straight to the resolved file. Usage mistakes,
 * runtime errors and other exceptions all end with a message on stderr and status 2; seek and
 * check return 1 for a missing key or a faulty index.
 */
#include "app/dbftool_commands.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include "batch/demo_shop.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

// Every error ends the command with its description.
struct ThrowingHandler : ErrorHandler {
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

// A type of its own so runDbftool can tell argument mistakes from file errors and add the help
// hint to them.
struct Usage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The extension must be given in lower case, since only the name's tail is lowered: with ".dbf",
// "STOCK.DBF" gives "STOCK", while a name that is just ".dbf" stays whole.
std::string stripExt(std::string_view name, std::string_view ext) {
  std::string n(name);
  if (n.size() > ext.size()) {
    std::string tail = n.substr(n.size() - ext.size());
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ext) n.resize(n.size() - ext.size());
  }
  return n;
}

class Tool {
 public:
  // ws_ is built from settings_, errors_ and clock_, which are declared before it and so exist
  // first; the member order below must keep that.
  Tool() : ws_(realFileSystem(), settings_, errors_, clock_) {
    settings_.defaultOpenMode = OpenMode::Shared;
  }

  // A shared open that is refused because another program holds the table exclusively becomes an
  // RtError, so the command stops.
  void openTable(const std::string& table) {
    ws_.use(stripExt(table, ".dbf"), OpenMode::Shared, true);
    if (ws_.netErr()) throw RtError("Table is held exclusively by another program: " + table);
  }

  std::string tablePath(const std::string& table) {
    auto p = realFileSystem().resolve(stripExt(table, ".dbf") + ".dbf");
    if (!p) throw RtError("File not found: " + stripExt(table, ".dbf") + ".dbf");
    return *p;
  }

  std::string indexPath(const std::string& ntx) {
    auto p = realFileSystem().resolve(stripExt(ntx, ".ntx") + ".ntx");
    if (!p) throw RtError("File not found: " + stripExt(ntx, ".ntx") + ".ntx");
    return *p;
  }

  // Read from the file itself rather than through the workspace; a missing or empty file is an
  // RtError.
  int firstByte(const std::string& table) {
    auto f = realFileSystem().open(tablePath(table), OpenAccess::Read);
    unsigned char b = 0;
    if (!f || f->readAt(0, &b, 1) != 1) throw RtError("Cannot read " + table);
    return b;
  }

  // Record number, deletion flag and the stored text of each field.
  std::string dumpLine() {
    // The record buffer holds the deletion byte at offset 0 and the fields back to back from
    // offset 1 in field order: with widths 10 and 5, the fields sit at 1..10 and 11..15. A field
    // starting past the buffer's end gives empty text.
    const std::string& rec = ws_.area(ws_.current())->recordBytes();
    std::string line = std::to_string(ws_.recno()) + "\t" + (ws_.deleted() ? "*" : " ");
    size_t at = 1;
    for (const auto& f : ws_.fields()) {
      line += "\t";
      if (at < rec.size()) line += rec.substr(at, f.length);
      at += f.length;
    }
    return line;
  }

  void dumpHeader() {
    std::string line = "RECNO\tDEL";
    for (const auto& f : ws_.fields()) line += "\t" + f.name;
    std::puts(line.c_str());
  }

  int info(const std::string& table) {
    // Both 0x1A and 0x04 count as marked; mark only ever writes 0x1A.
    const int b = firstByte(table);
    openTable(table);
    std::printf("table: %s\nrecords: %u\nfirst byte: 0x%02X (%s)\nfields:\n", tablePath(table).c_str(),
                ws_.recCount(), b, (b == 0x1A || b == 0x04) ? "marked" : "not marked");
    for (const auto& f : ws_.fields())
      std::printf("  %-10s %c %4u %2u\n", f.name.c_str(), f.type, unsigned(f.length),
                  unsigned(f.decimals));
    return 0;
  }

  int dump(const std::string& table, const std::string* index) {
    openTable(table);
    // With an index attached, goTop and skip walk in index order instead of record order.
    if (index) ws_.addIndex(stripExt(*index, ".ntx"));
    dumpHeader();
    for (ws_.goTop(); !ws_.eof(); ws_.skip(1)) {
      // The point where a caught quit signal can end a long dump between two lines.
      workTick();
      std::puts(dumpLine().c_str());
    }
    return 0;
  }

  int seek(const std::string& table, const std::string& index, const std::string& key) {
    openTable(table);
    ws_.addIndex(stripExt(index, ".ntx"));
    // Status 1 and no line at all when no key begins with the given text.
    if (!ws_.seek(Value(key))) {
      std::fputs("not found\n", stderr);
      return 1;
    }
    std::puts(dumpLine().c_str());
    return 0;
  }

  int index(const std::string& table, const std::string& expr, const std::string& out) {
    openTable(table);
    ws_.createIndex(stripExt(out, ".ntx"), expr);
    return 0;
  }

  int check(const std::string& table, const std::string& ntx);

  int mark(const std::string& table, bool on) {
    // Only the three known first bytes are changed; any other is reported and left with status 1.
    // Unmarking a table whose byte is 0x04 writes 0x03.
    auto f = realFileSystem().open(tablePath(table), OpenAccess::ReadWrite);
    unsigned char b = 0;
    if (!f || f->readAt(0, &b, 1) != 1) throw RtError("Cannot open " + table + " for writing");
    if (b != 0x03 && b != 0x04 && b != 0x1A) {
      std::fprintf(stderr, "first byte is 0x%02X, not a table of this suite; left alone\n", b);
      return 1;
    }
    const unsigned char nb = on ? 0x1A : 0x03;
    f->writeAt(0, &nb, 1);
    return 0;
  }

 private:
  Settings settings_;
  ThrowingHandler errors_;
  SteadyClock clock_;
  Workspace ws_;
};

// Answers every name in a key expression with that field's value in the current record of the
// selected area; the alias argument is not looked at.
class FieldNames : public NameResolver {
 public:
  explicit FieldNames(Workspace& ws) : ws_(ws) {}
  std::optional<Value> lookup(std::string_view, std::string_view name) override {
    return ws_.area(ws_.current())->findField(name);
  }

 private:
  Workspace& ws_;
};

// Checks in two stages: checkNtxStructure walks the file and collects its entries, and only a
// sound structure is reopened as an index for its key expression, key size and decimals. Each
// entry must point inside the table and carry the key the expression gives for its record; then
// each record must have exactly one entry.
int Tool::check(const std::string& table, const std::string& ntx) {
  auto file = realFileSystem().open(indexPath(ntx), OpenAccess::Read);
  if (!file) throw RtError("Cannot open " + ntx);
  std::vector<NtxEntry> entries;
  std::vector<std::string> faults = checkNtxStructure(*file, &entries);
  if (faults.empty()) {
    auto idx = NtxIndex::open(realFileSystem().open(indexPath(ntx), OpenAccess::Read));
    const NtxHeaderInfo hdr = idx->header();
    const Expression expr = Expression::parse(hdr.expression);
    openTable(table);
    const uint32_t count = ws_.recCount();
    // Slot 0 is never used, so record numbers index it directly: a table of 3 records uses seen[1]
    // to seen[3].
    std::vector<uint32_t> seen(size_t(count) + 1, 0);
    FieldNames names(ws_);
    bool keysReadable = true;
    for (const auto& e : entries) {
      if (e.recno < 1 || e.recno > count) {
        faults.push_back("entry for record " + std::to_string(e.recno) + " beyond the table's " +
                         std::to_string(count) + " records");
        continue;
      }
      // A second entry for the same record is counted but its key is not compared again.
      if (++seen[e.recno] > 1) continue;
      ws_.go(e.recno);
      std::string want;
      try {
        want = indexKeyBytes(expr.eval(names), hdr.keySize, hdr.decimals);
      } catch (const RtError& err) {
        faults.push_back("the key expression does not fit this table: " + err.description);
        keysReadable = false;
        // After a failed evaluation seen is only partly filled, so keysReadable stops the coverage
        // pass from reporting records as having no entry.
        break;
      }
      if (want != e.key)
        faults.push_back("record " + std::to_string(e.recno) + ": key \"" + e.key +
                         "\" but the expression gives \"" + want + "\"");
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
  // At most 50 faults are printed: with 73, the first 50 and "... and 23 more faults".
  const size_t shown = std::min<size_t>(faults.size(), 50);
  for (size_t i = 0; i < shown; ++i) std::printf("%s\n", faults[i].c_str());
  if (faults.size() > shown) std::printf("... and %zu more faults\n", faults.size() - shown);
  return 1;
}

// n counts the command word too: "info TABLE" needs 2.
void need(const std::vector<std::string>& a, size_t n) {
  if (a.size() != n) throw Usage("wrong number of arguments for \"" + a[0] + "\"");
}

}  // namespace

// a must not be empty, since a[0] is read at once.
int runDbftool(const std::vector<std::string>& a) {
  try {
    const std::string& cmd = a[0];
    if (cmd == "demo") {
      if (a.size() < 2) throw Usage("demo needs a folder");
      long items = -1;
      unsigned seed = 1;
      for (size_t i = 2; i < a.size(); ++i) {
        // An option without a following value falls through to "unknown option"; a non-number
        // makes stol or stoul throw, which the last catch turns into status 2.
        if (a[i] == "--items" && i + 1 < a.size())
          items = std::stol(a[++i]);
        else if (a[i] == "--seed" && i + 1 < a.size())
          seed = unsigned(std::stoul(a[++i]));
        else
          throw Usage("unknown option \"" + a[i] + "\" for demo");
      }
      writeDemoShop(realFileSystem(), a[1], items, seed);
      return 0;
    }
    // Built only after the demo branch, so demo never sets up a workspace.
    Tool t;
    // The comma operator runs need first, so a wrong count throws before the command touches any
    // file.
    if (cmd == "info") return need(a, 2), t.info(a[1]);
    if (cmd == "dump") {
      if (a.size() == 2) return t.dump(a[1], nullptr);
      if (a.size() == 4 && a[2] == "--index") return t.dump(a[1], &a[3]);
      throw Usage("dump takes TABLE [--index NTX]");
    }
    if (cmd == "seek") return need(a, 4), t.seek(a[1], a[2], a[3]);
    if (cmd == "index") return need(a, 4), t.index(a[1], a[2], a[3]);
    if (cmd == "check") return need(a, 3), t.check(a[1], a[2]);
    if (cmd == "mark") return need(a, 2), t.mark(a[1], true);
    if (cmd == "unmark") return need(a, 2), t.mark(a[1], false);
    throw Usage("unknown command \"" + cmd + "\"");
  } catch (const Usage& u) {
    std::fprintf(stderr, "dbftool: %s (try dbftool --help)\n", u.what());
    return 2;
  } catch (const RtError& e) {
    std::fprintf(stderr, "dbftool: %s\n", e.description.c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dbftool: %s\n", e.what());
    return 2;
  }
}

}  // namespace pos
