// Building an index file from all records of an area's table. The table is
// read sequentially in large chunks without record locks, also when shared:
// a record being changed elsewhere is read either old or new, and that
// writer updates the index itself once its change is done.
#include <algorithm>
#include <optional>

#include "platform/os/output_guard.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/ntx/ntx_format.h"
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

// Key expressions compared as the format asks: any letter case, no blanks.
std::string normalKey(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return upperAscii(out);
}

// An index file may only replace an index: never a table, whatever its
// name says, and not an index on another key unless that is asked for.
void refuseToReplace(File& f, const std::string& given, std::string_view exprText,
                     bool replaceOtherKey) {
  uint8_t head[ntx::kPageSize] = {};
  const size_t n = f.readAt(0, head, sizeof head);
  if (n == 0) return;
  NtxHeaderInfo h;
  const bool isIndex = n == sizeof head && ntx::parseHeader(head, 0, h).empty();
  if (!isIndex && storedKindOf(head, n) == StoredKind::Table)
    throw RtError(given + " is a table, not an index; it is left as it is", "create index", given);
  if (isIndex && !replaceOtherKey && normalKey(h.expression) != normalKey(exprText))
    throw RtError(given + " is the index on " + h.expression + "; replacing it with an index on " +
                      std::string(exprText) + " needs --force",
                  "create index", given);
}

}  // namespace

void WorkArea::createIndex(std::string_view name, std::string_view exprText, bool replaceOtherKey) {
  requireUsed("create index");
  flush();
  std::string given = withExtension(name, ".ntx");
  if (storedKindOfName(given) == StoredKind::Table)
    throw RtError(given + " is a table name; an index is never written over a table",
                  "create index", given);
  std::string why;
  std::unique_ptr<File> file;
  bool created = false;
  if (auto existing = ws_.fs().resolve(given)) {
    file = ws_.fs().open(*existing, OpenAccess::ReadWrite, &why);
    if (file) refuseToReplace(*file, given, exprText, replaceOtherKey);
  } else {
    file = ws_.fs().openOrCreate(given, &why);
    created = file != nullptr;
  }
  if (!file) {
    throw RtError("Cannot create index " + given + ": " + why, "create index", given, true, true);
  }
  try {
    // A quit signal ends the program inside the build while it reads and
    // sorts (nothing written yet): a new, still empty file goes with it.
    struct HookGuard {
      int hook;
      ~HookGuard() {
        if (hook >= 0) removeExitHook(hook);
      }
    } guard{created ? addExitHook([&fs = ws_.fs(), path = file->path()] { fs.remove(path); }) : -1};
    buildIndex(*file, exprText);
  } catch (...) {
    // A new index that could not be built leaves no file behind; an old one
    // is either untouched (full disk) or carries a header every reader refuses.
    if (created) {
      const std::string path = file->path();
      file.reset();
      ws_.fs().remove(path);
    }
    throw;
  }
  actOnQuitSignal();  // a signal that came while the tree was written
}

void WorkArea::buildIndex(File& file, std::string_view exprText) {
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

  // The build waits for the exclusive lock, maybe of an index we hold.
  ws_.indexReadHolds().releaseAll();
  NtxIndex::build(file, exprText, shape.decimals, *keys);
}

}  // namespace pos
