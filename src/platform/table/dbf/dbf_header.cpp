/*
 * Turns the fixed DBF header bytes into a DbfHeader and back. parseDbfHeader checks every length
 * against the field list and throws a damaged-table RtError naming the file at the first
 * disagreement. readDbfHeader fetches the bytes it needs from an open File and hands them to the
 * parser. encodeDbfHeader recomputes offsets and both lengths from the field list before writing,
 * so those numbers agree with the list by construction. fieldIndex keeps a small per-header cache
 * of name lookups that is checked against the fields on each use.
 */
#include "platform/table/dbf/dbf_header.h"

#include <cstdio>
#include <cstring>

#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/table/table_names.h"

namespace pos {

// Little-endian: bytes 0x41 0x01 give 0x0141 = 321.
uint16_t readU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void writeU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void writeU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// Reads both year encodings: 124 (year - 1900) gives 2024, 99 gives 1999, and 5, below 70, is
// taken as year mod 100 and gives 2005.
int dbfYearFromByte(uint8_t yy) {
  if (yy < 70) return 2000 + yy;
  return 1900 + yy;
}

// Stores year - 1900, clamped to one byte: 2024 gives 124; years before 1900 give 0 and years
// after 2155 give 255.
uint8_t dbfYearByte(int year) {
  int yy = year - 1900;
  if (yy < 0) yy = 0;
  if (yy > 255) yy = 255;
  return static_cast<uint8_t>(yy);
}

int DbfHeader::fieldIndex(std::string_view name) const {
  // Fields are looked up by name for every value read or written; the hint
  // spares the walk over all names. Names are stored in upper case and are
  // mostly asked for that way.
  if (name.empty()) return -1;
  // The | 0x20 folds ASCII letter case so NAME and name share a slot: for NAME, 4*7 + 'n'(110)*3 +
  // 'e'(101) = 459, and 459 % 64 = slot 11. Different names can share a slot, so the hint is only
  // a guess that same() confirms.
  const unsigned h = static_cast<unsigned>(name.size()) * 7u +
                     static_cast<unsigned char>(name.front() | 0x20) * 3u +
                     static_cast<unsigned char>(name.back() | 0x20);
  int16_t& hint = lookup_[h % lookup_.size()];
  // Tries the exact bytes first and the case-blind compare only after that; names of another
  // length never match.
  auto same = [&](const std::string& f) {
    return f.size() == name.size() &&
           (std::memcmp(f.data(), name.data(), f.size()) == 0 || equalsNoCase(f, name));
  };
  // The hint holds index + 1, so 0, the initial value, means no answer yet; a stale or colliding
  // hint falls through to the walk.
  if (hint > 0 && size_t(hint) <= fields.size() && same(fields[hint - 1].name)) return hint - 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (same(fields[i].name)) {
      // Indices past the int16_t range are still found but are not cached.
      if (i < 0x7FFF) hint = static_cast<int16_t>(i + 1);
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

// Every header fault ends here, so each message names the file and carries the same flags.
[[noreturn]] void damaged(const std::string& file, const std::string& what) {
  RtError e = RtError::damaged("Damaged table header: " + file + ": " + what, "open", file);
  e.canRetry = e.canDefault = true;
  throw e;
}

// Two upper-case hex digits: 26 prints as 0x1A.
std::string hexByte(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace

DbfHeader parseDbfHeader(std::string_view bytes, const std::string& file, bool acceptMarked) {
  if (bytes.empty()) damaged(file, "empty file");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  DbfHeader h;
  h.version = p[0];
  // The mark is checked before the 32-byte minimum, so even a short marked file is reported as
  // marked. With acceptMarked, the byte is read as plain version 0x03.
  if ((h.version == kDbfMarked || h.version == kDbfMarkedAlt) && acceptMarked) {
    h.version = kDbfVersion;
  } else if (h.version == kDbfMarked || h.version == kDbfMarkedAlt) {
    RtError e = RtError::damaged(
        "Table is marked (first byte " + hexByte(h.version) + "), open it through NET_USE: " + file,
        "open", file);
    e.canRetry = e.canDefault = true;
    e.kind = ErrorKind::MarkedTable;
    throw e;
  }
  if (bytes.size() < kDbfPrefixSize) damaged(file, "shorter than 32 bytes");
  if (h.version != kDbfVersion && h.version != kDbfVersionMemo) {
    damaged(file, "unknown version byte " + hexByte(h.version));
  }
  // An all-zero date leaves year, month and day at 0, which means never set.
  if (p[1] != 0 || p[2] != 0 || p[3] != 0) {
    h.year = dbfYearFromByte(p[1]);
    h.month = p[2];
    h.day = p[3];
  }
  h.recCount = readU32(p + 4);
  h.headerLength = readU16(p + 8);
  h.recordLength = readU16(p + 10);
  // 65 bytes is the least that can hold the prefix, one descriptor and the 0x0D.
  if (h.headerLength < kDbfPrefixSize + kDbfDescriptorSize + 1) {
    damaged(file, "header length " + std::to_string(h.headerLength) + " too small");
  }
  // From here on, every read below headerLength is inside bytes.
  if (bytes.size() < h.headerLength) damaged(file, "file ends inside the header");
  if (h.recordLength < 2) damaged(file, "record length " + std::to_string(h.recordLength));

  // Field offsets start at 1, after the deletion flag.
  uint32_t offset = 1;
  size_t pos = kDbfPrefixSize;
  for (;;) {
    if (pos >= h.headerLength) damaged(file, "no end of the field list");
    if (p[pos] == kDbfFieldEnd) break;
    // A descriptor must fit whole before the header length.
    if (pos + kDbfDescriptorSize > h.headerLength) damaged(file, "no end of the field list");
    const unsigned char* d = p + pos;
    DbfField f;
    size_t nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0) ++nameLen;
    // The name is the bytes up to the first NUL, at most 11 of them, in upper case.
    f.name = upperAscii(std::string_view(reinterpret_cast<const char*>(d), nameLen));
    f.type = static_cast<char>(d[11]);
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
    // A character field keeps a 16-bit length in bytes 16 and 17, so 0x2C, 0x01 gives 300. Other
    // types take byte 16 as the length and byte 17 as the decimals.
    if (f.type == 'C') {
      f.length = static_cast<uint16_t>(d[16] | (d[17] << 8));
    } else {
      f.length = d[16];
      f.decimals = d[17];
    }
    if (f.name.empty())
      damaged(file, "field " + std::to_string(h.fields.size() + 1) + " has no name");
    // Names are matched without regard to case, so a second field of one
    // name could never be read or written: every write would hit the first.
    for (const auto& seen : h.fields)
      if (seen.name == f.name) damaged(file, "field " + f.name + " is named twice");
    if (f.length == 0) damaged(file, "field " + f.name + " has length 0");
    if ((f.type == 'D' && f.length != 8) || (f.type == 'L' && f.length != 1)) {
      damaged(file, "field " + f.name + " has length " + std::to_string(f.length));
    }
    f.offset = static_cast<uint16_t>(offset);
    // offset is 32-bit, so the running sum cannot wrap before it is compared with the 16-bit
    // record length.
    offset += f.length;
    if (offset > h.recordLength) {
      damaged(file, "fields longer than the record length " + std::to_string(h.recordLength));
    }
    h.fields.push_back(std::move(f));
    pos += kDbfDescriptorSize;
  }
  if (h.fields.empty()) damaged(file, "no fields");
  // A record length or header length that disagrees with the field list
  // would put every record at a wrong offset: reads and writes of the
  // wrong bytes, never a clear error later.
  if (offset != h.recordLength) {
    damaged(file, "record length " + std::to_string(h.recordLength) + " but the fields add up to " +
                      std::to_string(offset));
  }
  // listEnd is just past the 0x0D. With three fields the 0x0D sits at 32 + 96 = 128, so the header
  // length must be 129, or 130 when byte 129 is 0x00.
  const size_t listEnd = pos + 1;
  const bool paddedByOne = h.headerLength == listEnd + 1 && p[listEnd] == 0;
  if (h.headerLength != listEnd && !paddedByOne) {
    damaged(file, "header length " + std::to_string(h.headerLength) +
                      " but the field list ends at " + std::to_string(listEnd));
  }
  return h;
}

DbfHeader readDbfHeader(File& f, const std::string& file, bool acceptMarked) {
  // One read covers the header of any ordinary table.
  std::string buf(4096, '\0');
  size_t n = f.readAt(0, buf.data(), buf.size());
  buf.resize(n);
  if (n >= kDbfPrefixSize) {
    uint16_t hl = readU16(reinterpret_cast<const unsigned char*>(buf.data()) + 8);
    // The rest is fetched only when the first read came back full and the header claims more.
    if (hl > n && n == 4096) {
      buf.resize(hl);
      // A short second read shrinks the buffer, and the parse then reports that the file ends
      // inside the header.
      buf.resize(4096 + f.readAt(4096, buf.data() + 4096, hl - 4096));
    }
  }
  return parseDbfHeader(buf, file, acceptMarked);
}

// Changes h: each field's offset, recordLength and headerLength are recomputed from the list
// before any byte is written.
std::string encodeDbfHeader(DbfHeader& h) {
  uint32_t offset = 1;
  for (auto& f : h.fields) {
    f.offset = static_cast<uint16_t>(offset);
    offset += f.length;
  }
  h.recordLength = static_cast<uint16_t>(offset);
  // Two fields give 32 + 64 + 1 = 97; no padding byte and no end-of-file byte are written.
  h.headerLength = static_cast<uint16_t>(kDbfPrefixSize + kDbfDescriptorSize * h.fields.size() + 1);
  std::string out(h.headerLength, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  p[0] = h.version;
  if (h.year != 0) {
    p[1] = dbfYearByte(h.year);
    p[2] = static_cast<unsigned char>(h.month);
    p[3] = static_cast<unsigned char>(h.day);
  }
  writeU32(p + 4, h.recCount);
  writeU16(p + 8, h.headerLength);
  writeU16(p + 10, h.recordLength);
  unsigned char* d = p + kDbfPrefixSize;
  for (const auto& f : h.fields) {
    // At most 10 characters are copied into the zero-filled buffer, so byte 10 of each name slot
    // stays NUL.
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<unsigned char>(f.type);
    d[16] = static_cast<unsigned char>(f.length & 0xFF);
    // Mirrors the parse: a C field's high length byte goes where other types keep their decimals.
    d[17] = f.type == 'C' ? static_cast<unsigned char>(f.length >> 8) : f.decimals;
    d += kDbfDescriptorSize;
  }
  *d = kDbfFieldEnd;
  return out;
}

}  // namespace pos
