/*
 * Writes a new, empty table file: a header for the given fields, dated today with a record count
 * of zero, followed at once by the end-of-file byte. Any existing file at the path is emptied
 * first.
 */
#include "platform/table/dbf_create.h"

#include <ctime>

#include "platform/runtime/error.h"

namespace pos {

namespace {
void put16(std::string& b, size_t at, unsigned v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
}  // namespace

void createTable(FileSystem& fs, const std::string& path, const std::vector<FieldInfo>& fields) {
  if (fields.empty()) throw RtError("A table needs at least one field: " + path, "create", path);
  // The 1 counts the deletion flag byte.
  size_t recLen = 1;
  for (const auto& f : fields) {
    if (f.name.empty() || f.name.size() > 10)
      throw RtError("Bad field name \"" + f.name + "\" for " + path, "create", path);
    if (f.length == 0) throw RtError("Field " + f.name + " has no width", "create", path);
    recLen += f.length;
  }
  // The prefix, 32 bytes per field and the 0x0D: three fields give 129. Both lengths must fit the
  // two-byte header slots.
  const size_t headerLen = 32 + 32 * fields.size() + 1;
  if (recLen > 0xFFFF || headerLen > 0xFFFF)
    throw RtError("Too many or too wide fields for " + path, "create", path);

  // One extra byte holds the 0x1A that ends a table with no records; the record count bytes stay
  // zero.
  std::string b(headerLen + 1, '\0');
  b[0] = 0x03;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year is already year - 1900, the encoding that dbfYearFromByte reads back.
  b[1] = char(tm.tm_year);  // years since 1900
  b[2] = char(tm.tm_mon + 1);
  b[3] = char(tm.tm_mday);
  put16(b, 8, unsigned(headerLen));
  put16(b, 10, unsigned(recLen));
  size_t at = 32;
  for (const auto& f : fields) {
    for (size_t i = 0; i < f.name.size(); ++i) {
      char c = f.name[i];
      b[at + i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    b[at + 11] = f.type;
    b[at + 16] = char(f.length & 0xFF);
    b[at + 17] = char(f.type == 'C' ? (f.length >> 8) : f.decimals);
    at += 32;
  }
  b[at] = 0x0D;
  b[at + 1] = 0x1A;

  std::string why;
  auto file = fs.openOrCreate(path, &why);
  if (!file) throw RtError("Cannot create " + path + ": " + why, "create", path, true);
  // Emptying the file first means no bytes of an older, longer file remain past the new end.
  file->truncate(0);
  file->writeAt(0, b.data(), b.size());
}

}  // namespace pos
