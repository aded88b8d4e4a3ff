#include "platform/table/area_index.h"

#include <cctype>
#include <cstring>

#include "platform/runtime/error.h"
#include "platform/table/dbf/dbf_header.h"
#include "platform/table/record_names.h"
#include "platform/table/work_area.h"

namespace pos {

namespace {
// An index whose stored key expression cannot be read: the error names the
// index file, so the one to rebuild is known from the message alone.
Expression parseStored(const NtxIndex& ntx, const std::string& path) {
  try {
    return Expression::parse(ntx.expression());
  } catch (RtError& e) {
    e.description = "Index " + path + ": " + e.description;
    e.subject = path;
    throw;
  }
}
}  // namespace

AreaIndex::AreaIndex(std::unique_ptr<NtxIndex> ntx, std::string path)
    : ntx_(std::move(ntx)), expr_(parseStored(*ntx_, path)), path_(std::move(path)) {}

void AreaIndex::bindTable(const DbfHeader& header) {
  const std::string& text = expr_.text();
  // A name reached through an alias may be another area's field, whose
  // value does not come from this record: such keys are always evaluated.
  if (text.find("->") != std::string::npos) return;
  spans_.clear();
  // Every word of the text that names a field counts, also inside quotes
  // or as a function name: a field too many only costs a compare.
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalpha(c) && c != '_') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
      ++j;
    if (int f = header.fieldIndex(std::string_view(text).substr(i, j - i)); f >= 0)
      spans_.push_back({header.fields[f].offset, header.fields[f].length});
    i = j;
  }
  spansKnown_ = true;
  if (auto name = expr_.singleField()) {
    int f = header.fieldIndex(*name);
    if (f >= 0 && header.fields[f].type == 'C') {
      direct_ = true;
      directField_ = {header.fields[f].offset, header.fields[f].length};
    }
  }
}

std::string AreaIndex::keyOf(const WorkArea& area, const char* record) const {
  if (direct_) {
    const size_t size = keySize();
    std::string key(record + directField_.offset, std::min<size_t>(directField_.length, size));
    key.resize(size, ' ');
    return key;
  }
  RecordNames names(area, record);
  return indexKeyBytes(expr_.eval(names), keySize(), decimals());
}

void AreaIndex::checkFits(const WorkArea& area, const std::string& blankRecord) const {
  // Another area's fields are not known here; such keys are trusted.
  if (expr_.text().find("->") != std::string::npos) return;
  auto damaged = [&](const std::string& what) {
    throw RtError::damaged("Index file damaged: " + path_ + ": " + what, "open index", path_);
  };
  Value v;
  try {
    RecordNames names(area, blankRecord.data());
    v = expr_.eval(names);
  } catch (const RtError& e) {
    damaged("its key expression " + expr_.text() + " does not fit table " + area.alias() + " (" +
            e.description + ")");
  }
  const size_t length = keyLengthOf(v, keySize());
  if (length != keySize()) {
    damaged("its key expression " + expr_.text() + " gives keys of " + std::to_string(length) +
            " bytes, the file holds keys of " + std::to_string(keySize()));
  }
}

bool AreaIndex::keyMayDiffer(const std::string& a, const std::string& b) const {
  if (!spansKnown_) return true;
  for (const Span& s : spans_) {
    if (size_t(s.offset) + s.length > a.size() || size_t(s.offset) + s.length > b.size())
      return true;
    if (std::memcmp(a.data() + s.offset, b.data() + s.offset, s.length) != 0) return true;
  }
  return false;
}

std::string AreaIndex::searchBytes(const Value& v) const {
  if (v.isChar()) return v.str().substr(0, keySize());
  return indexKeyBytes(v, keySize(), decimals());
}

}  // namespace pos
