// Arbitrary bytes split into a table and its index, walked by the engine as
// the job walks them: opened in a work area, checked, walked both ways in
// index order, sought and written, and walked under a filter in both orders
// before and after the write (hidden runs are decided on blocks of records
// read at once). Every failure must be an RtError, and every walk must end
// by itself: no cap on the number of steps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../memory_files.h"
#include "platform/os/clock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/table/workspace.h"

namespace {

struct QuitOnError : pos::ErrorHandler {
  pos::ErrorChoice decide(const pos::RtError& e) override { throw e; }
};

template <class Op>
void tolerate(Op op) {
  try {
    op();
  } catch (const pos::RtError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pos;
  if (size < 2) return 0;
  // The first two bytes say where the table ends and the index begins.
  const size_t split = std::min<size_t>(size - 2, data[0] | (size_t(data[1]) << 8));
  const char* rest = reinterpret_cast<const char*>(data + 2);
  fuzz::MemoryFileSystem fs;
  fs.files["t.dbf"] = std::make_shared<std::string>(rest, split);
  fs.files["t.ntx"] = std::make_shared<std::string>(rest + split, size - 2 - split);
  Settings settings;
  settings.defaultOpenMode = OpenMode::Shared;
  QuitOnError errors;
  VirtualClock clock;
  Workspace ws(fs, settings, errors, clock);
  tolerate([&] { ws.use("T"); });
  if (!ws.used()) return 0;
  tolerate([&] { ws.addIndex("T"); });
  if (ws.order() == 0) return 0;
  tolerate([&] { ws.verifyIndexes(); });
  tolerate([&] {
    for (ws.goTop(); !ws.eof(); ws.skip(1)) (void)ws.recno();
  });
  tolerate([&] {
    for (ws.goBottom(); !ws.bof(); ws.skip(-1)) (void)ws.recno();
  });
  // A filter on the first character field that passes about one record in
  // four of a table of letters, so that runs of hidden records occur.
  std::string filter;
  tolerate([&] {
    for (const auto& f : ws.fields())
      if (f.type == 'C') {
        filter = f.name + " = \"" + char('A' + data[0] % 4) + "\"";
        break;
      }
  });
  auto filteredWalks = [&] {
    if (filter.empty()) return;
    tolerate([&] { ws.setFilter(filter); });
    for (int order : {1, 0}) {
      tolerate([&] { ws.setOrder(order); });
      tolerate([&] {
        for (ws.goTop(); !ws.eof(); ws.skip(1)) (void)ws.recno();
      });
      tolerate([&] {
        for (ws.goBottom(); !ws.bof(); ws.skip(-1)) (void)ws.recno();
      });
    }
    tolerate([&] { ws.setFilter(""); });
    tolerate([&] { ws.setOrder(1); });
  };
  filteredWalks();
  tolerate([&] {
    const std::string key(rest, std::min<size_t>(4, size - 2));
    if (ws.seek(Value(key)) && ws.recordLock()) {
      for (const auto& f : ws.fields())
        if (f.type == 'C') ws.setField(f.name, Value(key));
    }
    ws.commit();
  });
  filteredWalks();
  tolerate([&] { ws.closeAll(); });
  return 0;
}
