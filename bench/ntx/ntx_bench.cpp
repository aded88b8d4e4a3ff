// Index figures at shop scale: building a million 13-byte keys, seeking in
// that index with a fresh object and with a warm cache, walking it with next().
//
//   ntx_bench                          the benchmarks
//   ntx_bench --dump-keys=FILE         writes the same keys as "KEY RECNO" lines
//                                      (for comparing with an external sort)
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/table/ntx/ntx_index.h"

namespace {

using pos::NtxEntry;
using pos::NtxIndex;
using pos::NtxKeyList;

constexpr size_t kEntries = 1'000'000;
constexpr uint16_t kKeySize = 13;

// Barcode-like keys: 13 digits, with about one key in ten repeated.
// The million keys, packed as a table's index build holds them (13 + 4
// bytes an entry); every tenth repeats an earlier key.
const NtxKeyList& keyList() {
  static const NtxKeyList k = [] {
    std::mt19937_64 rng(2024);
    NtxKeyList v(kKeySize);
    v.reserve(kEntries);
    for (size_t i = 0; i < kEntries; ++i) {
      const auto recno = static_cast<uint32_t>(i + 1);
      // Every tenth key (i = 9, 19, …) repeats one of the keys already added: rng() % i picks from
      // 0 to i-1, and i is at least 9 here. The key is copied into a std::string first, so add()
      // is not handed a view into v's own storage.
      if (i % 10 == 9) {
        v.add(std::string(v.key(rng() % i)), recno);
        continue;
      }
      char buf[32];
      // Zero-padded to exactly 13 digits, since rng() % 10^13 stays below 10^13. For example, 42
      // becomes "0000000000042".
      std::snprintf(buf, sizeof buf, "%013llu",
                    static_cast<unsigned long long>(rng() % 10'000'000'000'000ULL));
      v.add(std::string_view(buf, kKeySize), recno);
    }
    return v;
  }();
  return k;
}

std::string keyAt(size_t i) { return std::string(keyList().key(i)); }

const std::string& folder() {
  static const std::string dir = [] {
    // mkdtemp fills in the XXXXXX in place and returns null on failure. Aborting here stops any
    // index file from being created in a folder that does not exist.
    std::string t = (std::filesystem::temp_directory_path() / "ntxbench-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return dir;
}

std::unique_ptr<pos::File> openIndexFile(const std::string& name) {
  auto f = pos::realFileSystem().openOrCreate(folder() + "/" + name);
  if (!f) std::abort();
  return f;
}

// ru_maxrss is read as kilobytes, so dividing by 1024 gives megabytes. It is the process's peak so
// far, never its current use.
double peakRssMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// The built index the seek and walk benchmarks share.
const std::string& builtIndex() {
  // The index is built once, on the first call, and only its file name is kept. Each benchmark
  // then opens the file itself.
  static const std::string name = [] {
    auto f = openIndexFile("million.ntx");
    NtxIndex::build(*f, "BARCODE", 0, keyList());
    return std::string("million.ntx");
  }();
  return name;
}

// Peak memory over the packed key list (rss_before) is what the build adds.
void BM_Build(benchmark::State& state) {
  const auto& all = keyList();
  // Taken after keyList() has run, so the packed keys are already part of this figure.
  const double before = peakRssMb();
  auto f = openIndexFile("build.ntx");
  for (auto _ : state) NtxIndex::build(*f, "BARCODE", 0, all);
  state.counters["peak_rss_MB"] = peakRssMb();
  state.counters["rss_before_MB"] = before;
  state.counters["index_MB"] = static_cast<double>(f->size()) / (1024.0 * 1024.0);
  // kIsIterationInvariantRate multiplies the count by the iterations and divides by the time,
  // giving keys built per second.
  state.counters["keys_per_s"] = benchmark::Counter(static_cast<double>(kEntries),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// A fixed seed gives the same 4096 keys on every run, and each of them is in the index.
std::vector<std::string> probes() {
  std::mt19937 rng(7);
  std::vector<std::string> p;
  for (int i = 0; i < 4096; ++i) p.push_back(keyAt(rng() % kEntries));
  return p;
}

void BM_SeekCold(benchmark::State& state) {
  const auto p = probes();
  const auto& name = builtIndex();
  size_t i = 0;
  for (auto _ : state) {
    // A new file and index object are made on every iteration, so opening is part of each seek's
    // time.
    auto ix = NtxIndex::open(openIndexFile(name));
    benchmark::DoNotOptimize(ix->seek(p[i++ % p.size()]));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SeekCold)->Repetitions(5);

void BM_SeekWarm(benchmark::State& state) {
  const auto p = probes();
  auto ix = NtxIndex::open(openIndexFile(builtIndex()));
  // One untimed pass over all the probes, so the timed seeks hit a cache that has already seen
  // every probe.
  for (const auto& k : p) ix->seek(k);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ix->seek(p[i++ % p.size()]));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SeekWarm)->Repetitions(5);

void BM_NextThroughAll(benchmark::State& state) {
  auto ix = NtxIndex::open(openIndexFile(builtIndex()));
  size_t seen = 0;
  for (auto _ : state) {
    seen = 0;
    for (auto e = ix->first(); e; e = ix->next(*e)) ++seen;
  }
  // Only the last walk's count is checked. It must reach every one of the 1,000,000 entries,
  // repeated keys included.
  if (seen != kEntries) state.SkipWithError("walk did not see every entry");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kEntries));
}
BENCHMARK(BM_NextThroughAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_InsertRemove(benchmark::State& state) {
  auto f = openIndexFile("updates.ntx");
  NtxIndex::build(*f, "BARCODE", 0, keyList());
  auto ix = NtxIndex::open(std::move(f));
  std::mt19937 rng(11);
  // The built entries use recnos 1 to kEntries, so ++recno starts at 1,000,001 and never matches a
  // built entry.
  uint32_t recno = kEntries;
  for (auto _ : state) {
    NtxEntry e{keyAt(rng() % kEntries), ++recno};
    // Removing the entry it just inserted keeps the index at its built size from one iteration to
    // the next.
    ix->insert(e);
    ix->remove(e);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2));
}
BENCHMARK(BM_InsertRemove)->Repetitions(3);

int dumpKeys(const char* path) {
  FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  const auto& all = keyList();
  for (size_t i = 0; i < all.size(); ++i)
    std::fprintf(out, "%s %010u\n", keyAt(i).c_str(), all.recnos[i]);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before benchmark::Initialize sees the arguments. The 12 is the length of
  // "--dump-keys=". The dump path returns before any benchmark runs.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--dump-keys=", 12) == 0) return dumpKeys(argv[i] + 12);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder());
  return 0;
}
