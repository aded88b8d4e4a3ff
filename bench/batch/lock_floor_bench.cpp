// The floor of the lock protocol: only the file calls that a literal reading
// of the job needs, replayed on the real files. Per record lock: write the
// pending record, release, lock, read the record again. Per seek: index
// lock, header read, release, record read. The job's time over this floor is
// what the table engine costs beyond the protocol itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_shop.h"
#include "platform/os/file_system.h"
#include "platform/table/lock_layout.h"

namespace pos::bench {
namespace {

void BM_LockProtocolFloor(benchmark::State& state) {
  const long items = long(state.range(0));
  const JobRun& job = jobProfile(items);  // how many record locks the job takes
  const std::string& dir = shopFolder(items);
  FileSystem& fs = realFileSystem();
  auto master = fs.open(dir + "/MASTPOS.dbf", OpenAccess::ReadWrite);
  auto groupNtx = fs.open(dir + "/GROUP.ntx", OpenAccess::ReadWrite);
  auto groupDbf = fs.open(dir + "/GROUP.dbf", OpenAccess::Read);
  auto bNtx = fs.open(dir + "/B.ntx", OpenAccess::ReadWrite);
  auto petakod = fs.open(dir + "/PETAKOD.dbf", OpenAccess::Read);
  unsigned char h[12];
  master->readAt(0, h, sizeof h);
  const uint64_t headerLen = h[8] | h[9] << 8, recLen = h[10] | h[11] << 8;
  std::string rec(recLen, ' '), page(1024, '\0');
  const uint64_t locksPerItem = job.recordLocks / uint64_t(items);
  const uint64_t extraLocks = job.recordLocks % uint64_t(items);

  auto recordLock = [&](uint32_t n) {
    const uint64_t at = headerLen + uint64_t(n - 1) * recLen;
    master->writeAt(at, rec.data(), rec.size());
    master->unlock(locks::recordOffset(n), locks::kRecordLength);
    master->tryLock(locks::recordOffset(n), locks::kRecordLength, LockKind::Exclusive);
    master->readAt(at, rec.data(), rec.size());
  };
  auto seek = [&](File& ntx, File& table) {
    ntx.lockWait(locks::kIndexOffset, locks::kIndexLength, LockKind::Shared);
    ntx.readAt(0, page.data(), page.size());
    ntx.unlock(locks::kIndexOffset, locks::kIndexLength);
    table.readAt(0, rec.data(), std::min<size_t>(rec.size(), 32));
  };

  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 1; i <= items; ++i) {
      const uint32_t n = uint32_t(i);
      master->readAt(headerLen + uint64_t(n - 1) * recLen, rec.data(), rec.size());
      for (uint64_t k = 0; k < locksPerItem + (uint64_t(i) <= extraLocks ? 1 : 0); ++k)
        recordLock(n);
      seek(*groupNtx, *groupDbf);
      seek(*bNtx, *petakod);
    }
    master->unlock(locks::recordOffset(uint32_t(items)), locks::kRecordLength);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    timings()["floor"][items] = s;
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["recordLocks/item"] = double(job.recordLocks) / double(items);
  state.counters["calls/item"] = 1 + 4 * double(job.recordLocks) / double(items) + 8;
}
BENCHMARK(BM_LockProtocolFloor)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pos::bench
