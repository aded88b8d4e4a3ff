// The commands that look: a table's or an index's facts, its records, a seek.
#include <cstdio>
#include <filesystem>

#include "platform/runtime/interrupt.h"
#include "platform/table/fitting_indexes.h"
#include "platform/table/work_area.h"
#include "programs/dbftool/dbftool_tool.h"

namespace pos::dbftool {

// The stored text of each field of the current record.
std::vector<std::string> Tool::storedFields() {
  // Offset 0 of the record is skipped as the deletion flag, so the fields start at byte 1 and
  // follow one another by their declared lengths.
  const std::string& rec = ws_.area(ws_.current())->recordBytes();
  std::vector<std::string> out;
  size_t at = 1;
  for (const auto& f : ws_.fields()) {
    // A field starting at or past the record's end yields empty text, and substr shortens one that
    // runs past it. For example, with an 11-byte record and fields of 10 and 5 bytes, the first
    // field covers bytes 1 to 10 and the second starts at 11, so it comes out empty.
    out.push_back(at < rec.size() ? rec.substr(at, f.length) : std::string());
    at += f.length;
  }
  return out;
}

void Tool::header(Format fmt) {
  // JSON has no header row; the field names are the keys of each object instead.
  if (fmt == Format::Json) return;
  const char* sep = fmt == Format::Csv ? "," : "\t";
  std::string line = std::string("RECNO") + sep + "DEL";
  for (const auto& f : ws_.fields()) line += sep + f.name;
  line += fmt == Format::Csv ? "\r\n" : "\n";
  std::fputs(line.c_str(), stdout);
}

// One record: TSV (record number, '*' when deleted, each field's stored
// text), CSV (the same, RFC 4180) or a JSON object.
void Tool::record(Format fmt, const Request& rq, bool first) {
  // values lines up index for index with fields, as both come from ws_.fields() in the same order.
  const std::vector<std::string> values = storedFields();
  const auto fields = ws_.fields();
  std::string line;
  if (fmt == Format::Json) {
    // Objects after the first are preceded by ",\n", so the array gets commas between objects and
    // none after the last one.
    line = std::string(first ? "" : ",\n") + "  {\"recno\": " + std::to_string(ws_.recno()) +
           ", \"deleted\": " + (ws_.deleted() ? "true" : "false");
    for (size_t i = 0; i < fields.size(); ++i)
      line += ", " + jsonString(fields[i].name) + ": " + jsonText(values[i], rq.has("--raw"));
    line += "}";
  } else if (fmt == Format::Csv) {
    // CSV leaves DEL empty for a live record, while TSV writes a space there, as the line below
    // shows.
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
  // fwrite with an explicit size writes stored bytes that include NUL, which fputs would stop at.
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// Index files of the table's folder that fit it: "NAME.ntx (EXPR)".
std::vector<std::string> Tool::fittingIndexes(const std::string& tablePath, const Request& rq) {
  std::vector<std::string> out;
  namespace fs = std::filesystem;
  for (const auto& i : pos::fittingIndexes(ws_, fs::path(tablePath).parent_path().string()))
    out.push_back(fs::path(i.path).filename().string() + " (" + rq.text.show(i.expression) + ")");
  return out;
}

int Tool::tableInfo(const std::string& table, const Request& rq) {
  // The first byte is read before the table is opened; 0x1A and 0x04 are reported as marked, and
  // any other value as not marked.
  const int b = firstByte(table);
  const std::string path = tablePath(table);
  openTable(table);
  const DbfHeader& h = ws_.area(ws_.current())->table()->header();
  const uint32_t count = ws_.recCount();
  uint32_t deleted = 0;
  // Visits every record in record order just to count the deleted ones, with a workTick on each
  // step as in the other long loops.
  for (uint32_t r = 1; r <= count; ++r) {
    workTick();
    ws_.go(r);
    if (ws_.deleted()) ++deleted;
  }
  char date[32] = "never";
  // A header year of 0 leaves the date as "never".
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

int Tool::indexInfo(const std::string& ntx, const Request& rq) {
  const std::string path = indexPath(ntx);
  // The index is opened twice: once for its header fields, and once as a separate file for
  // checkNtxStructure, whose collected entries give the printed entry count.
  auto idx = NtxIndex::open(openFile(path, OpenAccess::Read));
  const NtxHeaderInfo& h = idx->header();
  std::vector<NtxEntry> entries;
  auto file = openFile(path, OpenAccess::Read);
  const std::vector<std::string> faults = checkNtxStructure(*file, &entries);
  std::printf("index: %s\nkey expression: %s\nkey length: %u\ndecimals: %u\nunique: %s\n"
              "entries: %zu\nupdate counter: %u\n",
              path.c_str(), rq.text.show(h.expression).c_str(), unsigned(h.keySize),
              unsigned(h.decimals), h.unique ? "yes" : "no", entries.size(), unsigned(h.counter));
  // Only the count of faults and the first fault are printed here; dbftool check lists them.
  // Status 1 marks the index as damaged.
  if (!faults.empty()) {
    std::printf("faults: %zu, the first: %s\n", faults.size(), faults[0].c_str());
    return 1;
  }
  return 0;
}

int Tool::dump(const std::string& table, const Request& rq) {
  // --json wins over --csv here, but the command's run function already refuses the two together.
  const Format fmt = rq.has("--json") ? Format::Json : rq.has("--csv") ? Format::Csv : Format::Tsv;
  openTable(table);
  if (auto index = rq.value("--index")) {
    // An index that belongs to another table is refused through saidOther before anything is
    // printed.
    if (auto other = otherTablesIndex(*index)) return saidOther(*other);
    ws_.addIndex(stripExt(*index, ".ntx"));
    // The index is verified before any record is printed.
    ws_.verifyIndexes();
  }
  header(fmt);
  if (fmt == Format::Json) std::fputs("[\n", stdout);
  bool first = true;
  // Walks in the order of the added index when --index was given, otherwise in record order.
  for (ws_.goTop(); !ws_.eof(); ws_.skip(1)) {
    workTick();
    record(fmt, rq, first);
    first = false;
  }
  // An empty table gives "[\n]\n"; otherwise the last object is closed with its newline.
  if (fmt == Format::Json) std::fputs(first ? "]\n" : "\n]\n", stdout);
  return 0;
}

int Tool::seek(const std::string& table, const std::string& index, const std::string& key,
         const Request& rq) {
  openTable(table);
  if (auto other = otherTablesIndex(index)) return saidOther(*other);
  ws_.addIndex(stripExt(index, ".ntx"));
  // The key is converted by rq.typed as typed, so under a UTF-8 locale it is matched in the file's
  // bytes. A miss prints "not found" on standard error and returns 1.
  if (!ws_.seek(Value(rq.typed(key)))) {
    std::fputs("not found\n", stderr);
    return 1;
  }
  // A single TSV line with no header row.
  record(Format::Tsv, rq);
  return 0;
}

}  // namespace pos::dbftool
