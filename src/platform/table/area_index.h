#pragma once
// An NTX index opened in a work area, with its key expression parsed once.
#include <memory>
#include <string>

#include "platform/table/expr/expression.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos {

class WorkArea;

class AreaIndex {
 public:
  AreaIndex(std::unique_ptr<NtxIndex> ntx, std::string path);

  NtxIndex& ntx() { return *ntx_; }
  const std::string& path() const { return path_; }
  uint16_t keySize() const { return ntx_->keySize(); }
  int decimals() const { return ntx_->header().decimals; }

  // The key of a record buffer of the area's table.
  std::string keyOf(const WorkArea& area, const char* record) const;
  // Search bytes for a seek: character values as given, cut to the key
  // size (a prefix); other types as their full key.
  std::string searchBytes(const Value& v) const;

 private:
  std::unique_ptr<NtxIndex> ntx_;
  Expression expr_;
  std::string path_;
};

}  // namespace pos
