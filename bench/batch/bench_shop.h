#pragma once
// Generated shops for the benchmarks, and the category job run headless on
// them with every file call counted.
#include <cstdint>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/os/file_system.h"

namespace pos::bench {

// A demo shop of `items` items, generated once per process in a temp folder
// (removed at exit); the MASTPOS.dbf as generated is kept beside it.
const std::string& shopFolder(long items);
// Puts back MASTPOS.dbf as generated.
void resetShop(long items);

struct CallCounts {
  // `lock` counts every lock call, `lockWait` those of them that wait.
  uint64_t lock = 0, unlock = 0, read = 0, write = 0;
  uint64_t lockWait = 0, size = 0, other = 0;  // other: open, truncate, sync
  uint64_t total() const { return lock + unlock + read + write + size + other; }
};

// The file seam with each call counted.
class CountingFs : public FileSystem {
 public:
  explicit CountingFs(FileSystem& inner) : inner_(inner) {}
  CallCounts counts;
  std::unique_ptr<File> open(const std::string& p, OpenAccess a, std::string* why) override;
  std::unique_ptr<File> openOrCreate(const std::string& p, std::string* why) override;
  bool exists(const std::string& p) override { return inner_.exists(p); }
  bool remove(const std::string& p) override { return inner_.remove(p); }
  bool copyToNew(const std::string& a, const std::string& b) override {
    return inner_.copyToNew(a, b);
  }
  bool rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
  bool makeDirectory(const std::string& p) override { return inner_.makeDirectory(p); }
  std::optional<std::string> resolve(std::string_view n) override { return inner_.resolve(n); }

 private:
  FileSystem& inner_;
};

struct JobRun {
  double seconds = 0;
  CallCounts calls;
  uint64_t recordLocks = 0;  // lock attempts on MASTPOS records
  long items = 0;
  std::map<std::string, long> codeCounts;
};

// The unattended job in the shop's folder, on the real file system.
JobRun runJob(long items);
// The same in another folder holding that shop (e.g. the shop's folder seen
// through another file system).
JobRun runJobIn(const std::string& dir, long items);

// The job's pass alone, timed from the point where the job's tables are
// open and its indexes built and checked (seconds and calls of the pass
// only).
JobRun runPass(long items);

// What the job does on a shop, from one run: kept for the other benchmarks.
const JobRun& jobProfile(long items);

long peakRssKb();

// A DBF file read whole, for figures computed beside the job.
struct RawTable {
  std::string bytes;
  size_t headerLen = 0, recLen = 0, count = 0;
  std::map<std::string, std::pair<size_t, size_t>> fields;  // offset, width
  std::string get(size_t i, const std::string& f) const {
    const auto [off, w] = fields.at(f);
    return bytes.substr(headerLen + i * recLen + off, w);
  }
};
RawTable readRawTable(const std::string& path);

// What a literal reading of the job does on a shop, counted from the tables
// as generated: its REC_LOCK steps in each pass (pass 1: the default and the
// group rule; pass 2: the assignment and every matching item rule), however
// many of them the engine serves without a call.
struct LiteralSteps {
  uint64_t passOneLocks = 0, passTwoLocks = 0;
  uint64_t total() const { return passOneLocks + passTwoLocks; }
};
const LiteralSteps& literalSteps(long items);

}  // namespace pos::bench

namespace pos::bench {

// Seconds per run of each kind ("job", "sqlite", "floor") and shop size, for
// the summary printed after the benchmarks.
std::map<std::string, std::map<long, double>>& timings();

// The shop sizes every benchmark of the job runs on, once each, timed by hand.
inline void shopSizes(benchmark::internal::Benchmark* b) {
  b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->UseManualTime()->Unit(
      benchmark::kMillisecond);
}

}  // namespace pos::bench
