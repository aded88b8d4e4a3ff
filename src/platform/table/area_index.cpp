#include "platform/table/area_index.h"

#include "platform/table/record_names.h"
#include "platform/table/work_area.h"

namespace pos {

AreaIndex::AreaIndex(std::unique_ptr<NtxIndex> ntx, std::string path)
    : ntx_(std::move(ntx)), expr_(Expression::parse(ntx_->expression())), path_(std::move(path)) {}

std::string AreaIndex::keyOf(const WorkArea& area, const char* record) const {
  RecordNames names(area, record);
  return indexKeyBytes(expr_.eval(names), keySize(), decimals());
}

std::string AreaIndex::searchBytes(const Value& v) const {
  if (v.isChar()) return v.str().substr(0, keySize());
  return indexKeyBytes(v, keySize(), decimals());
}

}  // namespace pos
