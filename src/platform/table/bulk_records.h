#pragma once
// Chosen fields of a shared table's records, read front to back in a few
// large reads, for a loop that visits the records in another order and
// would otherwise read each one on its own. The copy can be older than the
// records: a caller decides on it only what it decides again on the record
// itself (under its lock) before anything is written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/dbf/dbf_table.h"
#include "platform/value/value.h"

namespace pos {

class BulkRecords {
 public:
  // Bytes asked for in each read (whole records, at least one).
  static constexpr size_t kReadBytes = 256 * 1024;

  // Copies `fields` (names, any letter case) of the records the header
  // counts now, and never more: a record added later is not in the copy.
  // An unknown field is an RtError, a table cut short a damaged-table one.
  void read(DbfTable& table, const std::vector<std::string_view>& fields);

  uint32_t count() const { return count_; }
  bool holds(uint32_t recno) const { return recno >= 1 && recno <= count_; }
  // Field `i` (its place in the list read) of a record the copy holds.
  Value field(uint32_t recno, size_t i) const;
  // True when writing `v` into field `i` would leave its bytes as copied.
  bool same(uint32_t recno, size_t i, const Value& v) const;

  // The same for a loop over many records that would otherwise make a
  // value of each field it looks at. The bytes of field `i` as stored:
  // the text of a character field, trailing blanks included.
  // Looked at several times an item in a walk over all of them: inline, and
  // `recno` must be one the copy holds.
  std::string_view bytes(uint32_t recno, size_t i) const {
    const DbfField& f = fields_[i];
    return std::string_view(packed_.data() + size_t(recno - 1) * width_ + f.offset, f.length);
  }
  // The text of field `i`; another kind of field's text goes through a
  // value (and `scratch`), as field(recno, i).str() would.
  std::string_view text(uint32_t recno, size_t i, std::string& scratch) const;
  // same() for the text `t`.
  bool sameText(uint32_t recno, size_t i, std::string_view t) const;

  // True when both copies hold the same records' bytes of the same fields:
  // what was made of the older one still stands.
  bool sameAs(const BulkRecords& other) const {
    return width_ == other.width_ && count_ == other.count_ && packed_ == other.packed_;
  }

 private:

  std::string name_;
  std::vector<DbfField> fields_;  // offsets into the packed record
  size_t width_ = 0;              // bytes a packed record
  uint32_t count_ = 0;
  std::string packed_;
};

}  // namespace pos
