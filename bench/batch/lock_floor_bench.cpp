// The floor of the lock protocol: only the file calls that a literal reading
// of the job needs, replayed on the real files. Per REC_LOCK step: write the
// pending record, release, lock, read the record again. Per seek: index
// lock, header read, release, record read. The steps are counted from the
// tables (literalSteps), not from the job, so a step that the engine serves
// without a call still costs the floor its four calls.
//
// Two figures: "floor" reads each item once and leaves the index-order
// passes out; "floor+nav" also walks MASTPOS1 in both passes as a literal
// reading must (per item and pass: index lock, header read, release, record
// read, which then replaces the single read of "floor"). The job's time over
// a floor is what the table engine costs beyond the protocol itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_shop.h"
#include "platform/os/file_system.h"
#include "platform/table/lock_layout.h"

namespace pos::bench {
namespace {

struct FloorFiles {
  std::unique_ptr<File> master, masterNtx, groupNtx, groupDbf, bNtx, petakod;
  uint64_t headerLen = 0, recLen = 0;
  std::string rec, page = std::string(1024, '\0');

  FloorFiles(const std::string& dir, long items) {
    jobProfile(items);  // the job's run leaves index B in the folder
    FileSystem& fs = realFileSystem();
    master = fs.open(dir + "/MASTPOS.dbf", OpenAccess::ReadWrite);
    masterNtx = fs.open(dir + "/MASTPOS1.ntx", OpenAccess::ReadWrite);
    groupNtx = fs.open(dir + "/GROUP.ntx", OpenAccess::ReadWrite);
    groupDbf = fs.open(dir + "/GROUP.dbf", OpenAccess::Read);
    bNtx = fs.open(dir + "/B.ntx", OpenAccess::ReadWrite);
    petakod = fs.open(dir + "/PETAKOD.dbf", OpenAccess::Read);
    unsigned char h[12];
    master->readAt(0, h, sizeof h);
    headerLen = h[8] | h[9] << 8;
    recLen = h[10] | h[11] << 8;
    rec.assign(recLen, ' ');
  }
  uint64_t at(uint32_t n) const { return headerLen + uint64_t(n - 1) * recLen; }
  void readItem(uint32_t n) { master->readAt(at(n), rec.data(), rec.size()); }
  void recordLock(uint32_t n) {
    master->writeAt(at(n), rec.data(), rec.size());
    master->unlock(locks::recordOffset(n), locks::kRecordLength);
    master->tryLock(locks::recordOffset(n), locks::kRecordLength, LockKind::Exclusive);
    master->readAt(at(n), rec.data(), rec.size());
  }
  void indexLook(File& ntx) {
    ntx.lockWait(locks::kIndexOffset, locks::kIndexLength, LockKind::Shared);
    ntx.readAt(0, page.data(), page.size());
    ntx.unlock(locks::kIndexOffset, locks::kIndexLength);
  }
  void seek(File& ntx, File& table) {
    indexLook(ntx);
    table.readAt(0, rec.data(), std::min<size_t>(rec.size(), 32));
  }
  void skip(uint32_t n) {
    indexLook(*masterNtx);
    readItem(n);
  }
};

// Spreads `total` steps over `items` items as evenly as the job's average.
struct Spread {
  uint64_t each, extra;
  Spread(uint64_t total, long items) : each(total / uint64_t(items)), extra(total % uint64_t(items)) {}
  uint64_t at(long i) const { return each + (uint64_t(i) <= extra ? 1 : 0); }
};

void report(benchmark::State& state, const char* name, long items, double seconds, double calls) {
  timings()[name][items] = seconds;
  timings()[std::string(name) + " calls"][items] = calls;
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["recordLocks/item"] = double(literalSteps(items).total()) / double(items);
  state.counters["calls/item"] = calls;
}

void BM_LockProtocolFloor(benchmark::State& state) {
  const long items = long(state.range(0));
  const LiteralSteps& steps = literalSteps(items);
  FloorFiles f(shopFolder(items), items);
  const Spread locks(steps.total(), items);
  double s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 1; i <= items; ++i) {
      const uint32_t n = uint32_t(i);
      f.readItem(n);
      for (uint64_t k = 0; k < locks.at(i); ++k) f.recordLock(n);
      f.seek(*f.groupNtx, *f.groupDbf);
      f.seek(*f.bNtx, *f.petakod);
    }
    f.master->unlock(locks::recordOffset(uint32_t(items)), locks::kRecordLength);
    s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
  }
  report(state, "floor", items, s, 1 + 4 * double(steps.total()) / double(items) + 8);
}

void BM_LockProtocolFloorWithNavigation(benchmark::State& state) {
  const long items = long(state.range(0));
  const LiteralSteps& steps = literalSteps(items);
  FloorFiles f(shopFolder(items), items);
  const Spread one(steps.passOneLocks, items), two(steps.passTwoLocks, items);
  double s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 1; i <= items; ++i) {
      const uint32_t n = uint32_t(i);
      f.skip(n);
      for (uint64_t k = 0; k < one.at(i); ++k) f.recordLock(n);
      f.seek(*f.groupNtx, *f.groupDbf);
    }
    for (long i = 1; i <= items; ++i) {
      const uint32_t n = uint32_t(i);
      f.skip(n);
      f.seek(*f.bNtx, *f.petakod);
      for (uint64_t k = 0; k < two.at(i); ++k) f.recordLock(n);
    }
    f.master->unlock(locks::recordOffset(uint32_t(items)), locks::kRecordLength);
    s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
  }
  report(state, "floor+nav", items, s, 2 * 4 + 4 * double(steps.total()) / double(items) + 8);
}

BENCHMARK(BM_LockProtocolFloor)->Apply(shopSizes);
BENCHMARK(BM_LockProtocolFloorWithNavigation)->Apply(shopSizes);

}  // namespace
}  // namespace pos::bench
