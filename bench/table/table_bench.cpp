// The table engine as the job uses it, on a shared table of 1,000,000 items:
// record lock + unlock cycles, seeks, and skipping in index and record order.
// Each figure comes with the file-system calls one operation costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/table/dbf_create.h"
#include "platform/table/ntx/ntx_index.h"
#include "platform/table/workspace.h"
#include "support/bench_tables.h"
#include "support/counting_file_system.h"

namespace {

using namespace pos;

using Quit = pos::testing::PrintAndQuit;

constexpr uint32_t kItems = 1'000'000;

// A folder with ITEMS.dbf (M_KODE C(8), M_NAMA C(30), M_VEND C(4)) and its
// index on M_KODE, made once for all benchmarks.
const std::string& shop() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "postblXXXXXX").string();
    std::string d = mkdtemp(tmpl.data());
    FileSystem& fs = realFileSystem();
    createTable(fs, d + "/ITEMS.dbf", {{"M_KODE", 'C', 8, 0}, {"M_NAMA", 'C', 30, 0},
                                       {"M_VEND", 'C', 4, 0}});
    auto f = fs.open(d + "/ITEMS.dbf", OpenAccess::ReadWrite);
    const size_t headerLen = 32 + 3 * 32 + 1, recLen = 43;
    std::string recs;
    recs.reserve(size_t(kItems) * recLen + 1);
    char buf[64];
    for (uint32_t i = 1; i <= kItems; ++i) {
      std::snprintf(buf, sizeof buf, " %08u%-30s9999", (i * 2654435761u) % 100000000u,
                    "SGM 1 PLUS MADU 400 GR");
      recs.append(buf, recLen);
    }
    pos::testing::writeRecords(*f, headerLen, std::move(recs), kItems);
    Settings s;
    Quit q;
    VirtualClock c;
    Workspace ws(fs, s, q, c);
    ws.use(d + "/ITEMS", OpenMode::Exclusive);
    ws.createIndex(d + "/ITEMS1", "M_KODE");
    return d;
  }();
  return dir;
}

struct Env {
  Settings settings;
  Quit errors;
  VirtualClock clock;
  testing::CountingFileSystem fs{realFileSystem()};
  std::unique_ptr<Workspace> ws;
  explicit Env(bool indexed) {
    settings.defaultOpenMode = OpenMode::Shared;
    ws = std::make_unique<Workspace>(fs, settings, errors, clock);
    ws->use(shop() + "/ITEMS");
    if (indexed) ws->addIndex(shop() + "/ITEMS1");
  }
  void report(benchmark::State& state, size_t ops) {
    state.counters["fs_calls_per_op"] = double(fs.calls.size()) / double(ops ? ops : 1);
  }
};

void BM_RecordLockUnlock(benchmark::State& state) {
  Env e(false);
  e.ws->go(500'000);
  size_t n = 0;
  e.fs.calls.clear();
  for (auto _ : state) {
    if (!e.ws->recordLock()) state.SkipWithError("lock refused");
    e.ws->unlock();
    ++n;
  }
  e.report(state, n);
}
BENCHMARK(BM_RecordLockUnlock);

void BM_SeekWarm(benchmark::State& state) {
  Env e(true);
  char key[16];
  uint32_t i = 0;
  e.ws->seek(Value("00000000"));
  e.fs.calls.clear();
  size_t n = 0;
  for (auto _ : state) {
    std::snprintf(key, sizeof key, "%08u", ((++i % kItems) * 2654435761u) % 100000000u);
    benchmark::DoNotOptimize(e.ws->seek(Value(key)));
    ++n;
  }
  e.report(state, n);
}
BENCHMARK(BM_SeekWarm);

// Arg 1: in index order (index lock, header read, unlock, record read each);
// arg 0: in record order.
void BM_SkipAll(benchmark::State& state) {
  for (auto _ : state) {
    Env e(state.range(0) != 0);
    e.fs.calls.clear();
    size_t n = 0;
    for (e.ws->goTop(); !e.ws->eof(); e.ws->skip(1)) ++n;
    if (n != kItems) state.SkipWithError("wrong count");
    e.report(state, n);
    state.counters["records_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_SkipAll)->ArgName("indexOrder")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opening the table with its index: the header, the count against the file
// size, the index header and whether its key expression fits the table.
void BM_OpenWithIndex(benchmark::State& state) {
  for (auto _ : state) {
    Env e(true);
    e.report(state, 1);
  }
}
BENCHMARK(BM_OpenWithIndex)->Unit(benchmark::kMicrosecond);

// The job's structure check of an index of 1,000,000 entries (one sequential
// read), beside a walk over all entries through the index.
void BM_StructureCheck(benchmark::State& state) {
  Env e(true);
  auto f = realFileSystem().open(shop() + "/ITEMS1.ntx", OpenAccess::Read);
  for (auto _ : state) {
    auto faults = checkNtxReadable(*f, kItems);
    if (!faults.empty()) state.SkipWithError(faults.front().c_str());
  }
  state.counters["entries"] = kItems;
}
BENCHMARK(BM_StructureCheck)->Unit(benchmark::kMillisecond);

void BM_WalkAllEntries(benchmark::State& state) {
  auto f = realFileSystem().open(shop() + "/ITEMS1.ntx", OpenAccess::Read);
  auto ix = NtxIndex::open(std::move(f));
  for (auto _ : state) benchmark::DoNotOptimize(ix->all().size());
}
BENCHMARK(BM_WalkAllEntries)->Unit(benchmark::kMillisecond);

// What making a change durable costs: one record written, with and without
// fdatasync (arg 1 / 0). The job syncs each changed file once at its end.
void BM_WriteRecordDurably(benchmark::State& state) {
  const std::string path = shop() + "/SYNC.dbf";
  auto f = realFileSystem().openOrCreate(path);
  std::string rec(43, 'x');
  uint64_t i = 0;
  for (auto _ : state) {
    f->writeAt((i++ % 1000) * rec.size(), rec.data(), rec.size());
    if (state.range(0)) f->sync();
  }
}
BENCHMARK(BM_WriteRecordDurably)->ArgName("fdatasync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(shop());
  return 0;
}
