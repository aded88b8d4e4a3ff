/*
 * Holds one entry per record as a key cut or padded to the key width, its record number and its
 * code. After seal sorts them by key and record number, find does a binary search for the first
 * key beginning with the barcode, as an index seek would. Every add must come before seal, and
 * find relies on that order.
 */
#include "batch/assignment_lookup.h"

#include <algorithm>

namespace pos {

void AssignmentLookup::add(std::string_view barcode, uint32_t recno, std::string kode) {
  std::string key(barcode.substr(0, width_));
  key.resize(width_, ' ');
  entries_.push_back({std::move(key), recno, std::move(kode)});
}

void AssignmentLookup::seal() {
  // Keys compare as unsigned bytes, as index keys do.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (int c = a.key.compare(b.key)) return c < 0;
    return a.recno < b.recno;
  });
}

const std::string* AssignmentLookup::find(std::string_view barcode) const {
  const std::string_view want = barcode.substr(0, width_);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), want,
                             [](const Entry& e, std::string_view w) { return e.key < w; });
  if (it == entries_.end() || !std::string_view(it->key).starts_with(want)) return nullptr;
  return &it->kode;
}

}  // namespace pos
