#pragma once
// Builds DBF files byte by byte for tests, independently of the engine's own
// codec, so that a fault in the codec cannot hide itself. Other test folders
// may use it to lay out the suite's tables in a temp folder.
//
//   writeDbf(dir + "/MASTPOS.dbf",
//            {{"M_URT", 'C', 13}, {"M_HRG", 'N', 10, 2}, {"M_TGL", 'D', 8}},
//            {{"8991234567890", "1250.50", "20240305"}, {{"X", "", ""}, true}});
//
// Cells are the stored text: C left-aligned, N right-aligned, L and D as
// given; every cell is cut or blank-padded to its field's width.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pos::test {

struct FieldSpec {
  std::string name;
  char type = 'C';
  int length = 10;
  int decimals = 0;
};

struct RowSpec {
  RowSpec(std::vector<std::string> c, bool del = false) : cells(std::move(c)), deleted(del) {}
  RowSpec(std::initializer_list<std::string> c) : cells(c) {}
  std::vector<std::string> cells;
  bool deleted = false;
};

struct DbfOptions {
  uint8_t version = 0x03;
  uint8_t yearByte = 124;  // 2024 written as year - 1900
  uint8_t month = 3;
  uint8_t day = 5;
  bool extraZero = false;  // one 0x00 after the 0x0D, counted in the header length
  bool eofByte = true;
  int64_t countOverride = -1;  // header count different from the rows written
};

inline void putLe(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string dbfCell(const FieldSpec& f, const std::string& cell) {
  std::string v = cell.substr(0, static_cast<size_t>(f.length));
  if (f.type == 'N') return std::string(f.length - v.size(), ' ') + v;
  v.resize(static_cast<size_t>(f.length), ' ');
  return v;
}

inline std::string dbfBytes(const std::vector<FieldSpec>& fields, const std::vector<RowSpec>& rows,
                            const DbfOptions& o = {}) {
  int recLen = 1;
  for (const auto& f : fields) recLen += f.length;
  int hdrLen = 32 + 32 * static_cast<int>(fields.size()) + 1 + (o.extraZero ? 1 : 0);
  std::string out(static_cast<size_t>(hdrLen), '\0');
  out[0] = static_cast<char>(o.version);
  out[1] = static_cast<char>(o.yearByte);
  out[2] = static_cast<char>(o.month);
  out[3] = static_cast<char>(o.day);
  putLe(out, 4,
        o.countOverride >= 0 ? static_cast<uint32_t>(o.countOverride)
                             : static_cast<uint32_t>(rows.size()),
        4);
  putLe(out, 8, static_cast<uint32_t>(hdrLen), 2);
  putLe(out, 10, static_cast<uint32_t>(recLen), 2);
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& f = fields[i];
    size_t d = 32 + 32 * i;
    out.replace(d, std::min<size_t>(f.name.size(), 10), f.name.substr(0, 10));
    out[d + 11] = f.type;
    out[d + 16] = static_cast<char>(f.length & 0xFF);
    out[d + 17] = static_cast<char>(f.type == 'C' ? (f.length >> 8) : f.decimals);
  }
  out[32 + 32 * fields.size()] = 0x0D;
  for (const auto& r : rows) {
    out += r.deleted ? '*' : ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      out += dbfCell(fields[i], i < r.cells.size() ? r.cells[i] : std::string());
    }
  }
  if (o.eofByte) out += '\x1A';
  return out;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeDbf(const std::string& path, const std::vector<FieldSpec>& fields,
                     const std::vector<RowSpec>& rows, const DbfOptions& o = {}) {
  writeFile(path, dbfBytes(fields, rows, o));
}

}  // namespace pos::test
