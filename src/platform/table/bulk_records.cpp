/*
 * Copies chosen fields of every record of a table into one packed buffer, record after record, and
 * answers value reads and comparisons from those bytes without going back to the table. read fills
 * the buffer and must run first. The accessors take a record number and the position of a field in
 * the list read was given.
 */
#include "platform/table/bulk_records.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/error.h"
#include "platform/table/dbf/dbf_values.h"
#include "platform/table/table_names.h"

namespace pos {

void BulkRecords::read(DbfTable& table, const std::vector<std::string_view>& fields) {
  const DbfHeader& h = table.header();
  name_ = table.displayName();
  fields_.clear();
  std::vector<uint16_t> from;  // offsets in the stored record
  width_ = 0;
  for (std::string_view f : fields) {
    const int i = h.fieldIndex(f);
    if (i < 0) {
      // An unknown field name stops the whole read, naming the table.
      throw RtError("Field does not exist: " + upperAscii(f), "read field", name_, false, true);
    }
    // A copy whose offset is moved to its place in the packed row: fields of 10 and 8 bytes at
    // stored offsets 1 and 30 become 0 and 10, in a row 18 wide.
    DbfField packed = h.fields[size_t(i)];
    from.push_back(packed.offset);
    packed.offset = uint16_t(width_);
    width_ += packed.length;
    fields_.push_back(std::move(packed));
  }
  count_ = table.refreshCount();
  // Sized for count_ rows of width_ bytes and filled with blanks before any record is copied.
  packed_.assign(size_t(count_) * width_, ' ');
  const size_t length = table.recordLength();
  // The number of records read at a time is kReadBytes divided by the record length, rounded up,
  // and at least 1.
  const uint32_t perRead = uint32_t(std::max<size_t>(1, (kReadBytes + length - 1) / length));
  std::string chunk;
  char* to = packed_.data();
  for (uint32_t first = 1; first <= count_;) {
    // The last read takes only the records that remain.
    const uint32_t n = std::min(perRead, count_ - first + 1);
    table.readRecords(first, n, chunk);
    for (const char* rec = chunk.data(); rec < chunk.data() + size_t(n) * length; rec += length)
      for (size_t f = 0; f < fields_.size(); ++f) {
        std::memcpy(to, rec + from[f], fields_[f].length);
        to += fields_[f].length;
      }
    first += n;
  }
}

Value BulkRecords::field(uint32_t recno, size_t i) const {
  return decodeDbfValue(fields_.at(i), bytes(recno, i));
}

bool BulkRecords::same(uint32_t recno, size_t i, const Value& v) const {
  // The value is encoded as a write would store it, then compared byte for byte with the stored
  // bytes.
  return encodeDbfValue(fields_.at(i), v, name_) == bytes(recno, i);
}

std::string_view BulkRecords::text(uint32_t recno, size_t i, std::string& scratch) const {
  // Character fields return a view of the buffer itself; other types are decoded into scratch,
  // which the returned view points into.
  if (fields_.at(i).type == 'C') return bytes(recno, i);
  scratch = field(recno, i).str();
  return scratch;
}

bool BulkRecords::sameText(uint32_t recno, size_t i, std::string_view t) const {
  if (fields_.at(i).type != 'C') return same(recno, i, Value(std::string(t)));
  // As a write stores it: cut to the field, blanks after.
  const std::string_view stored = bytes(recno, i);
  // With a stored field of "AB  ", the text "AB" matches because everything after it is blank,
  // "ABC" does not, and text of 4 or more bytes is compared only on its first 4.
  if (t.size() >= stored.size()) return t.substr(0, stored.size()) == stored;
  return stored.substr(0, t.size()) == t &&
         stored.find_first_not_of(' ', t.size()) == std::string_view::npos;
}

}  // namespace pos
