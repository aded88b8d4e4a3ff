/*
 * Splits a DBF file's bytes into field descriptors and fixed-length records: fileBytes loads the
 * file, parseRawTable reads the header and descriptors, readRawTable joins the two, and RawTable
 * looks fields up by name to cut values out of each record.
 */
#pragma once
// Reads a DBF file straight from its bytes, apart from the table engine, so
// tests can judge what the engine wrote. A marked first byte is accepted.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace pos::testing {

// offset counts from the record start, where byte 0 is the deletion flag, so the first field sits
// at 1.
struct RawField {
  std::string name;
  char type;
  size_t offset, length;
};

struct RawTable {
  std::vector<RawField> fields;
  std::vector<std::string> records;  // with the deletion flag in byte 0

  const RawField& fieldInfo(const std::string& name) const {
    for (const auto& f : fields)
      if (f.name == name) return f;
    // An unknown name throws, so get and width fail loudly instead of returning an empty value.
    throw std::runtime_error("no field " + name);
  }
  bool has(const std::string& name) const {
    for (const auto& f : fields)
      if (f.name == name) return true;
    return false;
  }
  std::string get(size_t i, const std::string& name) const {
    const RawField& f = fieldInfo(name);
    return records[i].substr(f.offset, f.length);
  }
  bool deleted(size_t i) const { return records[i][0] == '*'; }
  size_t width(const std::string& name) const { return fieldInfo(name).length; }
};

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline RawTable parseRawTable(const std::string& b) {
  // Header integers are little-endian: bytes 0x34 0x12 read as 0x1234.
  auto u16 = [&](size_t at) { return size_t(uint8_t(b[at])) | size_t(uint8_t(b[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  RawTable t;
  // The record count sits at byte 4, the header length at 8 and the record length at 10.
  const size_t count = u32(4), headerLen = u16(8), recLen = u16(10);
  size_t offset = 1;
  // Descriptors are 32 bytes each from byte 32, ending at the 0x0D terminator or the end of the
  // data.
  for (size_t at = 32; at < b.size() && b[at] != '\x0D'; at += 32) {
    RawField f;
    f.name = std::string(b.c_str() + at);
    f.type = b[at + 11];
    f.length = uint8_t(b[at + 16]);
    f.offset = offset;
    offset += f.length;
    t.fields.push_back(f);
  }
  // Records start where the header length says, each recLen bytes wide.
  for (size_t i = 0; i < count; ++i) t.records.push_back(b.substr(headerLen + i * recLen, recLen));
  return t;
}

inline RawTable readRawTable(const std::string& path) { return parseRawTable(fileBytes(path)); }

}  // namespace pos::testing
