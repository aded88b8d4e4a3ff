// Building an index file from all records of an area's table. The table is
// read sequentially in large chunks without record locks, also when shared:
// a record being changed elsewhere is read either old or new, and that
// writer updates the index itself once its change is done.
#include <algorithm>
#include <optional>

#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/record_names.h"
#include "platform/table/table_names.h"
#include "platform/table/work_area.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {

constexpr size_t kChunkBytes = 1 << 20;

struct KeyShape {
  uint16_t size = 10;
  uint16_t decimals = 0;
};

KeyShape keyShape(const Value& v, const Expression& expr, const DbfHeader& hdr,
                  const std::string& subject) {
  switch (v.type()) {
    case Value::Type::Char:
      if (v.str().empty() || v.str().size() > 0xFFFF) {
        throw RtError("Key expression gives a text of length " + std::to_string(v.str().size()) +
                          ": " + expr.text(),
                      "create index", subject, false, true);
      }
      return {static_cast<uint16_t>(v.str().size()), 0};
    case Value::Type::Date:
      return {8, 0};
    case Value::Type::Logical:
      return {1, 0};
    case Value::Type::Number: {
      if (auto name = expr.singleField()) {
        std::string field = *name;
        size_t arrow = field.rfind("->");
        if (arrow != std::string::npos) field = field.substr(arrow + 2);
        int i = hdr.fieldIndex(field);
        if (i >= 0 && hdr.fields[i].type == 'N')
          return {hdr.fields[i].length, hdr.fields[i].decimals};
      }
      return {10, 0};
    }
    default:
      throw RtError("Key expression has no value: " + expr.text(), "create index", subject, false,
                    true);
  }
}

}  // namespace

void WorkArea::createIndex(std::string_view name, std::string_view exprText) {
  requireUsed("create index");
  flush();
  // What the program drew before the build is shown while it runs; a quit
  // signal ends the build while it reads and sorts (nothing written yet).
  workStarts();
  Expression expr = Expression::parse(exprText);
  const uint32_t n = table_->refreshCount();
  const uint16_t rl = table_->recordLength();
  const uint32_t perChunk = static_cast<uint32_t>(std::max<size_t>(1, kChunkBytes / rl));

  // Packed keys: about key size + 4 bytes a record while the table is read.
  std::optional<NtxKeyList> keys;
  std::string chunk;
  KeyShape shape;
  bool shaped = false;
  if (n == 0) {
    std::string blank = table_->blankRecord();
    RecordNames names(*this, blank.data());
    shape = keyShape(expr.eval(names), expr, table_->header(), alias_);
    keys.emplace(shape.size);
  }
  for (uint32_t first = 1; first <= n; first += perChunk) {
    uint32_t count = std::min(perChunk, n - first + 1);
    table_->readRecords(first, count, chunk);
    for (uint32_t i = 0; i < count; ++i) {
      workTick();
      RecordNames names(*this, chunk.data() + static_cast<size_t>(i) * rl);
      Value v = expr.eval(names);
      if (!shaped) {
        shape = keyShape(v, expr, table_->header(), alias_);
        shaped = true;
        keys.emplace(shape.size);
        keys->reserve(n);
      }
      keys->add(indexKeyBytes(v, shape.size, shape.decimals), first + i);
    }
  }

  std::string given = withExtension(name, ".ntx");
  std::string why;
  std::unique_ptr<File> file;
  const bool created = !ws_.fs().resolve(given);
  if (!created) {
    file = ws_.fs().open(*ws_.fs().resolve(given), OpenAccess::ReadWrite, &why);
  } else {
    file = ws_.fs().openOrCreate(given, &why);
  }
  if (!file) {
    throw RtError("Cannot create index " + given + ": " + why, "create index", given, true, true);
  }
  {
    // A quit signal during the sort ends the program before anything is
    // written: an old index stays as it was, and a new, still empty file goes.
    struct HookGuard {
      int hook;
      ~HookGuard() {
        if (hook >= 0) removeExitHook(hook);
      }
    } guard{created ? addExitHook([&fs = ws_.fs(), given] { fs.remove(given); }) : -1};
    NtxIndex::build(*file, exprText, shape.decimals, *keys);
  }
  actOnQuitSignal();  // a signal that came while the tree was written
}

}  // namespace pos
