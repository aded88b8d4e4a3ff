#pragma once
// The barcode assignments of PETAKOD held in memory, answering a barcode as a
// seek on an index B built on BARCODE would, without building that file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

class AssignmentLookup {
 public:
  explicit AssignmentLookup(size_t keyWidth) : width_(keyWidth) {}

  // One PETAKOD record; the barcode is cut or padded to the key width.
  void add(std::string_view barcode, uint32_t recno, std::string kode);
  // Puts the entries in index order; call once after the last add.
  void seal();

  // KODE of the first entry in (key, record number) order whose key begins
  // with the barcode cut to the key width; nullptr when none does.
  const std::string* find(std::string_view barcode) const;

 private:
  struct Entry {
    std::string key;
    uint32_t recno;
    std::string kode;
  };
  size_t width_;
  std::vector<Entry> entries_;
};

}  // namespace pos
