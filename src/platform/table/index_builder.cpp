// Building an index file from all records of an area's table. The table is
// read sequentially in large chunks without record locks, also when shared:
// a record being changed elsewhere is read either old or new, and that
// writer updates the index itself once its change is done.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/os/output_guard.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/table/lock_layout.h"
#include "platform/table/lock_wait.h"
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
  FileSystem& fs = ws_.fs();
  const std::string target = fs.resolve(given).value_or(given);
  // Only an ordinary file is read first: opening a FIFO would wait for a writer.
  std::error_code ec;
  if (std::filesystem::is_regular_file(target, ec))
    if (auto old = fs.open(target, OpenAccess::Read)) refuseToReplace(*old, given, exprText, replaceOtherKey);
  // The index is built whole in a new file of its own beside the name; the
  // old one stays as it was until then, also when the build fails.
  const std::string built = target + "." + std::to_string(::getpid()) + ".new";
  fs.remove(built);
  std::string why;
  std::unique_ptr<File> file = fs.openOrCreate(built, &why);
  if (!file) {
    throw RtError("Cannot create index " + given + ": " + why, "create index", given, true, true);
  }
  try {
    file->truncate(0);
    // A quit signal ends the program inside the build while it reads and
    // sorts: the new file goes with it.
    struct HookGuard {
      int hook;
      ~HookGuard() { removeExitHook(hook); }
    } guard{addExitHook([&fs, built] { fs.remove(built); })};
    buildIndex(*file, exprText);
    installIndex(*file, built, target);
  } catch (...) {
    file.reset();
    fs.remove(built);
    throw;
  }
  file.reset();
  fs.remove(built);
  actOnQuitSignal();  // a signal that came while the tree was written
}

// An ordinary file of one name takes the new index in place, under the
// exclusive index lock, so that programs that have it open read and update
// the new one (a file renamed over it would leave them on the old copy).
// Anything else at the name (nothing, a link, a folder's entry of another
// kind, a file with other names too) is replaced by the new file, never
// written through.
void WorkArea::installIndex(File& built, const std::string& builtPath, const std::string& target) {
  namespace sfs = std::filesystem;
  FileSystem& fs = ws_.fs();
  std::error_code ec;
  const sfs::file_status st = sfs::symlink_status(target, ec);
  const bool ordinary = !ec && sfs::is_regular_file(st) && sfs::hard_link_count(target, ec) == 1 && !ec;
  if (!ec && sfs::is_directory(st))
    throw RtError(target + " is a folder; no index is written in its place", "create index", target,
                  true, true);
  if (!ordinary) {
    if (!fs.rename(builtPath, target))
      throw RtError("Cannot put the new index in place of " + target, "create index", target, true, true);
    return;
  }
  std::string why;
  auto old = fs.open(target, OpenAccess::ReadWrite, &why);
  if (!old) throw RtError("Cannot write index " + target + ": " + why, "create index", target, true, true);
  if (!waitForLock(*old, locks::kIndexOffset, locks::kIndexLength, LockKind::Exclusive, ws_.clock(),
                   ws_.lockWaitNotice()))
    throw RtError("Gave up waiting for the index lock of " + target + "; the index is left as it was",
                  "create index", target, true, true);
  struct Unlock {
    File& f;
    ~Unlock() {
      try {
        f.unlock(locks::kIndexOffset, locks::kIndexLength);
      } catch (...) {
      }
    }
  } unlock{*old};
  uint8_t header[ntx::kPageSize] = {};
  if (built.readAt(0, header, sizeof header) != sizeof header)
    throw RtError("Cannot read the new index " + builtPath, "create index", target, true, true);
  // Other processes keep pages cached under the old counter: move it on.
  uint8_t was[4] = {};
  const uint16_t sig = ntx::get16(header);
  uint16_t counter = 1;
  if (old->readAt(0, was, sizeof was) == sizeof was &&
      (ntx::get16(was) == ntx::kSignature || ntx::get16(was) == ntx::kOldSignature || ntx::get16(was) == 0))
    counter = static_cast<uint16_t>(ntx::get16(was + 2) + 1);
  ntx::put16(header + 2, counter);
  const uint64_t size = built.size();
  // A full disk fails here, before a byte of the old index is touched; until
  // the last write the header is one every reader refuses.
  old->reserve(size);
  ntx::put16(header, 0);
  old->writeAt(0, header, sizeof header);
  std::string chunk(kChunkBytes, '\0');
  for (uint64_t at = ntx::kPageSize; at < size; at += chunk.size()) {
    const size_t n = built.readAt(at, chunk.data(), size_t(std::min<uint64_t>(chunk.size(), size - at)));
    if (n == 0) throw RtError("Cannot read the new index " + builtPath, "create index", target, true, true);
    old->writeAt(at, chunk.data(), n);
    if (n < chunk.size()) break;
  }
  old->truncate(size);
  old->sync();
  ntx::put16(header, sig);
  old->writeAt(0, header, sizeof header);
  old->sync();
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
