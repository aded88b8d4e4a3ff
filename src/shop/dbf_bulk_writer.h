#pragma once
// Writes a new DBF table record after record in large blocks, for generated
// shops of a million items. Only for a table nobody else has open.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/table/workspace.h"
#include "platform/value/date.h"

namespace pos {

class DbfBulkWriter {
 public:
  // Creates the table (replacing any file at `path`).
  DbfBulkWriter(FileSystem& fs, const std::string& path, std::vector<FieldInfo> fields);

  // Starts a new record, all blanks and not deleted.
  void begin();
  // Field values of the record begun last, by field position.
  void text(size_t field, std::string_view v);  // cut or padded to the width
  void number(size_t field, double v);          // an RtError when it does not fit
  void date(size_t field, Date d);
  void markDeleted();

  // Writes what is left, the end-of-file byte and the record count.
  void finish();
  uint32_t count() const { return count_; }

 private:
  void flush();
  char* field(size_t i) { return &buf_[buf_.size() - recLen_ + offsets_[i]]; }

  std::unique_ptr<File> file_;
  std::vector<FieldInfo> fields_;
  std::vector<size_t> offsets_;
  size_t headerLen_ = 0;
  size_t recLen_ = 1;
  uint64_t written_ = 0;  // bytes of records already in the file
  uint32_t count_ = 0;
  std::string buf_;
};

}  // namespace pos
