/*
 * Writes a new DBF table without the table engine. createTable makes the empty file, and the
 * header length is read from bytes 8 and 9 of its header. Each begin appends a blank record to an
 * in-memory buffer, and the field setters write into that last record. flush writes the whole
 * buffer after the header, at the offset reached so far. finish, called once at the end, adds the
 * end byte 0x1A, stores the record count in bytes 4 to 7 and cuts the file after the end byte.
 */
#include "shop/dbf_bulk_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/runtime/error.h"
#include "platform/table/dbf_create.h"

namespace pos {

namespace {
// A 4 MiB buffer; flush writes it as one block.
constexpr size_t kBlock = 4 << 20;
}

DbfBulkWriter::DbfBulkWriter(FileSystem& fs, const std::string& path, std::vector<FieldInfo> fields)
    : fields_(std::move(fields)) {
  createTable(fs, path, fields_);
  std::string why;
  file_ = fs.open(path, OpenAccess::ReadWrite, &why);
  if (!file_) throw RtError("Cannot open " + path + ": " + why, "create", path);
  unsigned char h[12] = {};
  file_->readAt(0, h, sizeof h);
  // The header length is stored little-endian in bytes 8 and 9.
  headerLen_ = size_t(h[8]) | size_t(h[9]) << 8;
  for (const auto& f : fields_) {
    // recLen_ starts at 1 for the deletion flag, so fields of widths 8 and 20 get offsets 1 and 9
    // and a record length of 29.
    offsets_.push_back(recLen_);
    recLen_ += f.length;
  }
  buf_.reserve(kBlock + recLen_);
}

void DbfBulkWriter::begin() {
  // The buffer is flushed before a record is added, so a flush always writes whole records and the
  // record being filled stays in the buffer.
  if (buf_.size() >= kBlock) flush();
  buf_.append(recLen_, ' ');
  ++count_;
}

void DbfBulkWriter::text(size_t i, std::string_view v) {
  const size_t w = fields_[i].length;
  // Longer text is cut to the field width; shorter text leaves the blanks begin put there.
  std::memcpy(field(i), v.data(), std::min(w, v.size()));
}

void DbfBulkWriter::number(size_t i, double v) {
  const FieldInfo& f = fields_[i];
  char tmp[64];
  // Right-aligned to the field width: a value of 250000 in a field of length 12 with 0 decimals
  // becomes six blanks and "250000". A longer result throws before anything is copied.
  int n = std::snprintf(tmp, sizeof tmp, "%*.*f", int(f.length), int(f.decimals), v);
  if (n < 0 || size_t(n) > f.length)
    throw RtError("Number does not fit field " + f.name, "write field", f.name);
  std::memcpy(field(i), tmp, f.length);
}

void DbfBulkWriter::date(size_t i, Date d) {
  const std::string s = toDtos(d);
  std::memcpy(field(i), s.data(), std::min<size_t>(8, s.size()));
}

// The flag byte of the record begun last; '*' marks it deleted.
void DbfBulkWriter::markDeleted() { buf_[buf_.size() - recLen_] = '*'; }

void DbfBulkWriter::flush() {
  if (buf_.empty()) return;
  file_->writeAt(headerLen_ + written_, buf_.data(), buf_.size());
  written_ += buf_.size();
  buf_.clear();
}

void DbfBulkWriter::finish() {
  flush();
  const unsigned char eof = 0x1A;
  file_->writeAt(headerLen_ + written_, &eof, 1);
  const unsigned char n[4] = {uint8_t(count_), uint8_t(count_ >> 8), uint8_t(count_ >> 16),
                              uint8_t(count_ >> 24)};
  // The count is written little-endian at header offset 4.
  file_->writeAt(4, n, 4);
  // The cut after the end byte drops anything that lay beyond the new records.
  file_->truncate(headerLen_ + written_ + 1);
}

}  // namespace pos
