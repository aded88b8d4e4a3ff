#pragma once
// An NTX index opened in a work area, with its key expression parsed once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos {

class WorkArea;
struct DbfHeader;

class AreaIndex {
 public:
  AreaIndex(std::unique_ptr<NtxIndex> ntx, std::string path);

  NtxIndex& ntx() { return *ntx_; }
  const std::string& path() const { return path_; }
  uint16_t keySize() const { return ntx_->keySize(); }
  int decimals() const { return ntx_->header().decimals; }

  // Learns which bytes of the table's records the key is made of; without
  // it every key is evaluated and every record change may move the key.
  void bindTable(const DbfHeader& header);

  // A key expression that names no field of the table, or gives keys of
  // another length than the file's key size, would seek and order by wrong
  // bytes: a damaged-index error naming the file.
  void checkFits(const WorkArea& area, const std::string& blankRecord) const;

  // The key of a record buffer of the area's table.
  std::string keyOf(const WorkArea& area, const char* record) const;
  // False only when no byte the key expression reads differs between the
  // two records, so that both give the same key.
  bool keyMayDiffer(const std::string& a, const std::string& b) const;
  // Search bytes for a seek: character values as given, cut to the key
  // size (a prefix); other types as their full key.
  std::string searchBytes(const Value& v) const;

 private:
  struct Span {
    uint16_t offset = 0, length = 0;
  };

  std::unique_ptr<NtxIndex> ntx_;
  Expression expr_;
  std::string path_;
  // A key that is one character field of the record: its bytes, cut or
  // padded with blanks to the key size, without evaluating the expression.
  bool direct_ = false;
  Span directField_;
  // The fields the expression names; empty with !spansKnown_.
  bool spansKnown_ = false;
  std::vector<Span> spans_;
};

}  // namespace pos
