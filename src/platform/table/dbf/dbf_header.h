#pragma once
// The DBF header as this suite writes it (version byte 0x03, no memo file).
// All integers little-endian.
//
//   offset size
//   0      1    version 0x03; 0x1A or 0x04 is the suite's file mark (refused)
//   1      3    last update YY MM DD, YY = year - 1900 (year mod 100 also read)
//   4      4    record count (the truth, not the file size)
//   8      2    header length = offset of record 1
//   10     2    record length = 1 (deletion flag) + field lengths
//   32     32k  field descriptors:
//                 0 name[11] NUL-padded, 11 type, 16 length,
//                 17 decimals (C: high byte of the length)
//   32+32k 1    0x0D; the header length may leave a 0x00 after it
//
// Record n starts at header length + (n - 1) x record length; byte 0 of a
// record is ' ' (live) or '*' (deleted). One 0x1A follows the last record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

class File;

constexpr uint8_t kDbfVersion = 0x03;
constexpr uint8_t kDbfVersionMemo = 0x83;
constexpr uint8_t kDbfMarked = 0x1A;
constexpr uint8_t kDbfMarkedAlt = 0x04;
constexpr uint8_t kDbfEof = 0x1A;
constexpr uint8_t kDbfFieldEnd = 0x0D;
constexpr size_t kDbfPrefixSize = 32;
constexpr size_t kDbfDescriptorSize = 32;
constexpr uint64_t kDbfCountOffset = 4;
constexpr uint64_t kDbfDateOffset = 1;

struct DbfField {
  std::string name;  // upper case
  char type = 'C';
  uint16_t length = 0;
  uint8_t decimals = 0;
  uint16_t offset = 0;  // within the record; the deletion flag is byte 0
};

struct DbfHeader {
  uint8_t version = kDbfVersion;
  int year = 0, month = 0, day = 0;  // last update; 0 when never set
  uint32_t recCount = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
  std::vector<DbfField> fields;

  // Index of the field of that name (any letter case), -1 when none.
  int fieldIndex(std::string_view name) const;

 private:
  // Last answers by a hash of the name; checked against `fields` on use.
  mutable std::array<int16_t, 64> lookup_{};
};

// Parses a header from the file's first bytes (at least the header length of
// them, unless the file is shorter). A marked or damaged header is an RtError
// naming `file`.
// A marked first byte is refused unless acceptMarked (read-only inspection,
// which reads the table as if unmarked and leaves the mark alone).
DbfHeader parseDbfHeader(std::string_view bytes, const std::string& file, bool acceptMarked = false);

// Reads and parses the header of an open table file.
DbfHeader readDbfHeader(File& f, const std::string& file, bool acceptMarked = false);

// The full header (descriptors and 0x0D) for the given fields; offsets and
// the record length are computed here.
std::string encodeDbfHeader(DbfHeader& h);

// YY as stored -> year: both the year-1900 and the year-mod-100 encodings.
int dbfYearFromByte(uint8_t yy);
uint8_t dbfYearByte(int year);

uint16_t readU16(const unsigned char* p);
uint32_t readU32(const unsigned char* p);
void writeU16(unsigned char* p, uint16_t v);
void writeU32(unsigned char* p, uint32_t v);

}  // namespace pos
