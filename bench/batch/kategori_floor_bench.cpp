// The category job beside a plain C program that makes only the file calls
// its lock protocol needs (min_calls_floor.c), in one run on the same shops
// of a local folder: the indexes locked once and read whole, the code
// tables read in large reads, and for every item lock, read, release, with
// a write between when its code changes. The codes are worked out
// beforehand from the generated tables, so the floor's time is file calls
// only.
//
//   kategori_floor_bench [--items=20000,200000] [--runs=1]
//
// Prints, for each shop, the whole job (index B's build included), its pass
// alone, the floor, their ratios and the file calls per item by kind, for a
// first run (codes change) and a second run on the result (nothing changes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/category_matcher.h"
#include "bench_shop.h"
#include "min_calls_floor.h"
#include "platform/table/lock_layout.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos::bench {
namespace {

using SortedColumn = std::vector<std::pair<std::string, size_t>>;

SortedColumn sortedColumn(const RawTable& t, const std::string& f) {
  SortedColumn v;
  for (size_t i = 0; i < t.count; ++i) v.emplace_back(t.get(i, f), i);
  std::sort(v.begin(), v.end());
  return v;
}

// A seek: the first key that begins with the value cut to the key.
const std::pair<std::string, size_t>* seekIn(const SortedColumn& keys, std::string value) {
  if (keys.empty()) return nullptr;
  value.resize(std::min(value.size(), keys[0].first.size()));
  auto it = std::lower_bound(keys.begin(), keys.end(), std::pair{value, size_t(0)});
  return it != keys.end() && it->first.starts_with(value) ? &*it : nullptr;
}

struct Plan {
  std::vector<floor_item> items;        // in MASTPOS1 order
  std::vector<std::string> finalCodes;  // by record, from 0
  unsigned vendOffset = 0, vendWidth = 0;
};

// Every item in MASTPOS1 order and its code, from the tables as generated;
// `again`: as on a second run, where every item has its code already.
Plan planItems(const std::string& dir, bool again) {
  const RawTable m = readRawTable(dir + "/MASTPOS.generated");
  const RawTable g = readRawTable(dir + "/GROUP.dbf");
  const RawTable p = readRawTable(dir + "/PETAKOD.dbf");
  const auto groups = sortedColumn(g, "G_KODE");
  const auto barcodes = sortedColumn(p, "BARCODE");
  const CategoryMatcher& rules = CategoryMatcher::standard();
  Plan plan;
  plan.vendOffset = unsigned(m.fields.at("M_VEND").first);
  plan.vendWidth = unsigned(m.fields.at("M_VEND").second);
  if (plan.vendWidth > sizeof(floor_item::code)) throw std::runtime_error("M_VEND too wide");
  auto padded = [&](std::string s) {
    s.resize(plan.vendWidth, ' ');
    return s;
  };
  plan.finalCodes.resize(m.count);
  std::vector<const ItemRule*> matched;
  for (size_t i = 0; i < m.count; ++i) {
    const auto grp = seekIn(groups, m.get(i, "M_GROUP"));
    std::string code = padded(std::string(grp && rules.groupMatches(g.get(grp->second, "G_NAMA"))
                                               ? kGroupRuleCode
                                               : kDefaultCode));
    if (auto a = seekIn(barcodes, m.get(i, "M_URT"))) code = padded(p.get(a->second, "KODE"));
    rules.matchItem(m.get(i, "M_NAMA"), m.get(i, "M_URT"), matched);
    if (!matched.empty()) code = padded(std::string(matched.back()->code));
    plan.finalCodes[i] = code;
  }
  auto ntx = NtxIndex::open(realFileSystem().open(dir + "/MASTPOS1.ntx", OpenAccess::Read));
  for (const NtxEntry& e : ntx->all()) {
    const size_t i = e.recno - 1;
    floor_item it{};
    it.recno = e.recno;
    it.changes = !again && m.get(i, "M_VEND") != plan.finalCodes[i];
    std::memcpy(it.code, plan.finalCodes[i].data(), plan.vendWidth);
    plan.items.push_back(it);
  }
  return plan;
}

struct FloorRun {
  double seconds = 0;
  floor_calls calls{};
};

FloorRun runFloor(const std::string& dir, const Plan& plan) {
  const floor_job job{"MASTPOS1.ntx", {"GROUP.dbf", "PETAKOD.dbf"}, {"GROUP.ntx", "B.ntx"},
                      plan.items.data(), plan.items.size()};
  FloorRun run;
  const auto t0 = std::chrono::steady_clock::now();
  if (floor_run(dir.c_str(), "MASTPOS.dbf", &job, plan.vendOffset, plan.vendWidth, locks::kBase,
                &run.calls) != 0)
    throw std::runtime_error(std::string("floor: ") + std::strerror(errno));
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return run;
}

void expectCodes(const std::string& dir, const Plan& plan, const char* who) {
  const RawTable m = readRawTable(dir + "/MASTPOS.dbf");
  for (size_t i = 0; i < m.count; ++i)
    if (m.get(i, "M_VEND") != plan.finalCodes[i])
      throw std::runtime_error(std::string(who) + ": record " + std::to_string(i + 1) + " has " +
                               m.get(i, "M_VEND") + ", expected " + plan.finalCodes[i]);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace
}  // namespace pos::bench

int main(int argc, char** argv) {
  using namespace pos::bench;
  std::vector<long> sizes{20'000, 200'000};
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--items=", 0) == 0) {
      sizes.clear();
      for (const char* s = a.c_str() + 8; *s;) {
        char* end = nullptr;
        sizes.push_back(std::strtol(s, &end, 10));
        s = *end == ',' ? end + 1 : end;
        if (end == s && *s) break;
      }
    } else if (a.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(a.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: %s [--items=20000,200000] [--runs=1]\n", argv[0]);
      return 2;
    }
  }
  std::printf("local folder; seconds: median of %d run(s); calls per item: read write lock unlock\n",
              runs);
  std::printf("%8s %6s %8s %8s %8s %9s %10s | %-27s | %s\n", "items", "run", "job s", "pass s",
              "floor s", "job/floor", "pass/floor", "job calls/item", "floor calls/item");
  try {
    for (long n : sizes) {
      const std::string& dir = shopFolder(n);
      resetShop(n);
      runJob(n);  // leaves index B, which the floor reads
      for (const bool again : {false, true}) {
        const Plan plan = planItems(dir, again);
        // The shop as the run finds it: as generated, or after a first run.
        auto prepare = [&] {
          resetShop(n);
          if (again) runJob(n);
        };
        std::vector<double> job, pass, floor;
        JobRun last;
        FloorRun lastFloor;
        for (int r = 0; r < runs; ++r) {
          prepare();
          last = runJob(n);
          expectCodes(dir, plan, "job");
          job.push_back(last.seconds);
          prepare();
          pass.push_back(runPass(n).seconds);
          prepare();
          lastFloor = runFloor(dir, plan);
          expectCodes(dir, plan, "floor");
          floor.push_back(lastFloor.seconds);
        }
        const double j = median(job), p = median(pass), f = median(floor), d = double(n);
        const CallCounts& c = last.calls;
        const floor_calls& fc = lastFloor.calls;
        std::printf(
            "%8ld %6s %8.3f %8.3f %8.3f %9.2f %10.2f | %5.2f: %4.2f %4.2f %4.2f %4.2f | %5.2f: "
            "%4.2f %4.2f %4.2f %4.2f\n",
            n, again ? "again" : "first", j, p, f, j / f, p / f,
            double(c.read + c.write + c.lock + c.unlock) / d, double(c.read) / d,
            double(c.write) / d, double(c.lock) / d, double(c.unlock) / d,
            double(fc.read + fc.write + fc.lock + fc.unlock) / d, double(fc.read) / d,
            double(fc.write) / d, double(fc.lock) / d, double(fc.unlock) / d);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kategori_floor_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
