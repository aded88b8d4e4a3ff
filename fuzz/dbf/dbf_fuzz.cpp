// Arbitrary bytes opened as a table: reading every record and field, writing
// one record, appending and indexing may fail only with an RtError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../memory_files.h"
#include "platform/os/clock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/table/workspace.h"

namespace {

// Takes the default choice where the error offers one and rethrows the rest, so they end the input
// at the catch in LLVMFuzzerTestOneInput.
struct DefaultErrors : pos::ErrorHandler {
  pos::ErrorChoice decide(const pos::RtError& e) override {
    if (e.canDefault) return pos::ErrorChoice::Default;
    throw e;
  }
};

// Caps the records read per walk and the table size up to which an index is built.
constexpr int kMaxRecords = 2000;

// Reads every field and the deleted flag of up to kMaxRecords records from the top; only when the
// walk ended before the cap does it also go to the bottom and step back one.
void readAll(pos::Workspace& ws) {
  auto fields = ws.fields();
  int n = 0;
  for (ws.goTop(); !ws.eof() && n < kMaxRecords; ws.skip(1), ++n) {
    for (const auto& f : fields) (void)ws.field(f.name);
    (void)ws.deleted();
  }
  if (n < kMaxRecords) {
    ws.goBottom();
    ws.skip(-1);
  }
}

// With seed 0 a number field gets -128 * 12.345 = -1580.16; the day stays at most 28, so every
// date is valid; other types get seed % 20 copies of one letter, e.g. seed 30 gives ten 'E'.
pos::Value sample(const pos::FieldInfo& f, uint8_t seed) {
  switch (f.type) {
    case 'N':
      return pos::Value((seed - 128) * 12.345);
    case 'L':
      return pos::Value(seed % 2 == 0);
    case 'D':
      return pos::Value(pos::Date::fromYmd(1990 + seed % 60, 1 + seed % 12, 1 + seed % 28));
    default:
      return pos::Value(std::string(seed % 20, static_cast<char>('A' + seed % 26)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pos::fuzz::MemoryFileSystem fs;
  fs.files["t.dbf"] = std::make_shared<std::string>(reinterpret_cast<const char*>(data), size);
  pos::Settings settings;
  settings.defaultOpenMode = pos::OpenMode::Shared;
  DefaultErrors errors;
  pos::VirtualClock clock;
  // The last input byte chooses the written values and the indexed field.
  uint8_t seed = size > 0 ? data[size - 1] : 0;
  try {
    pos::Workspace ws(fs, settings, errors, clock);
    ws.use("T");
    if (!ws.used()) return 0;
    readAll(ws);
    ws.goTop();
    // Fields are written only after the lock is granted.
    if (ws.recordLock()) {
      for (const auto& f : ws.fields()) ws.setField(f.name, sample(f, seed));
    }
    if (ws.append()) {
      for (const auto& f : ws.fields()) ws.setField(f.name, sample(f, seed + 1));
    }
    ws.commit();
    auto fields = ws.fields();
    // An index is built only on a table of at most kMaxRecords records.
    if (!fields.empty() && ws.recCount() <= kMaxRecords) {
      ws.createIndex("t", fields[seed % fields.size()].name);
      ws.addIndex("T");
      readAll(ws);
      ws.seek(sample(fields[seed % fields.size()], seed));
    }
    ws.closeAll();
    // Reopens by the full file name after closing everything, reading back what was written.
    ws.use("t.dbf");
    if (ws.used()) readAll(ws);
  } catch (const pos::RtError&) {
  }
  return 0;
}
