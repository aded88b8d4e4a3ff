/*
 * Builds demo shops once per item count in a temporary folder and runs the category job on them
 * headless, with every file call going through counting wrappers. shopFolder generates a shop and
 * keeps a copy of MASTPOS.dbf as generated, and resetShop puts that copy back before a run.
 * runInShop moves the working directory into the shop and wires a Context from a steady clock, a
 * keyboard whose source never yields a key, an error handler that quits, and a workspace over
 * CountingFs. It then lets a body run and collects its time and call counts. readRawTable and
 * literalSteps read the DBF files directly, to count the steps a literal reading of the job takes
 * apart from the engine.
 */
#include "bench_shop.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "batch/category_matcher.h"
#include "shop/demo_shop.h"
#include "batch/kategori_job.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/runtime/context.h"
#include "platform/runtime/error.h"
#include "platform/screen/screen.h"
#include "platform/table/lock_layout.h"
#include "platform/table/workspace.h"

namespace pos::bench {

namespace {

// Holds the mkdtemp root and one folder per item count. Being a function-local static, it is
// destroyed at process exit, and its destructor removes the whole tree then.
struct Shops {
  std::string root;
  std::map<long, std::string> folders;
  Shops() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array, not
    // a string literal.
    char tmpl[] = "/tmp/poskatbenchXXXXXX";
    root = mkdtemp(tmpl);
  }
  ~Shops() { std::filesystem::remove_all(root); }
};
Shops& shops() {
  static Shops s;
  return s;
}

// Bumps the owning CountingFs's CallCounts before forwarding each call to the wrapped file.
// conflicts and path pass through uncounted.
class CountingFile : public File {
 public:
  CountingFile(std::unique_ptr<File> f, CallCounts& c) : f_(std::move(f)), c_(c) {}
  size_t readAt(uint64_t o, void* b, size_t n) override {
    ++c_.read;
    return f_->readAt(o, b, n);
  }
  void writeAt(uint64_t o, const void* b, size_t n) override {
    ++c_.write;
    f_->writeAt(o, b, n);
  }
  uint64_t size() override {
    ++c_.size;
    return f_->size();
  }
  void truncate(uint64_t s) override {
    ++c_.other;
    f_->truncate(s);
  }
  void sync() override {
    ++c_.other;
    f_->sync();
  }
  void reserve(uint64_t s) override {
    ++c_.other;
    f_->reserve(s);
  }
  bool tryLock(uint64_t o, uint64_t l, LockKind k) override {
    ++c_.lock;
    // Only one-byte tryLock calls on MASTPOS.dbf whose offset lies strictly between kBase and
    // kFileOffset + kFileLength count as record locks. lockWait calls never add to this counter.
    if (o > locks::kBase && o < locks::kFileOffset + locks::kFileLength && l == 1 &&
        f_->path().ends_with("MASTPOS.dbf"))
      ++recordLocks;
    return f_->tryLock(o, l, k);
  }
  void lockWait(uint64_t o, uint64_t l, LockKind k) override {
    ++c_.lock;
    ++c_.lockWait;
    f_->lockWait(o, l, k);
  }
  void unlock(uint64_t o, uint64_t l) override {
    ++c_.unlock;
    f_->unlock(o, l);
  }
  bool conflicts(uint64_t o, uint64_t l, LockKind k) override { return f_->conflicts(o, l, k); }
  const std::string& path() const override { return f_->path(); }
  // Static, so every CountingFile adds to one counter; runInShop zeroes it before each run.
  static inline uint64_t recordLocks = 0;

 private:
  std::unique_ptr<File> f_;
  CallCounts& c_;
};

// Keys never come; timed waits just pass.
struct NoKeys : KeySource {
  explicit NoKeys(Clock& c) : clock(c) {}
  // A negative timeout throws instead of waiting. Any other timeout is slept out on the clock and
  // yields no key.
  std::optional<int> read(int64_t us) override {
    if (us < 0) throw RtError("no keyboard in a benchmark");
    clock.sleepUs(us);
    return std::nullopt;
  }
  Clock& clock;
};

struct Rethrow : ErrorHandler {
  ErrorChoice decide(const RtError&) override { return ErrorChoice::Quit; }
};

}  // namespace

// The open itself counts under other. A file that opens is wrapped so its later calls land in the
// same counts; a failed open returns null with the inner reason left in why.
std::unique_ptr<File> CountingFs::open(const std::string& p, OpenAccess a, std::string* why) {
  ++counts.other;
  auto f = inner_.open(p, a, why);
  return f ? std::make_unique<CountingFile>(std::move(f), counts) : nullptr;
}
std::unique_ptr<File> CountingFs::openOrCreate(const std::string& p, std::string* why) {
  ++counts.other;
  auto f = inner_.openOrCreate(p, why);
  return f ? std::make_unique<CountingFile>(std::move(f), counts) : nullptr;
}

// Cached per item count. The first call writes the demo shop (passing 11 through as given) and
// copies MASTPOS.dbf to MASTPOS.generated. The returned reference stays valid because std::map
// never moves its nodes on insert.
const std::string& shopFolder(long items) {
  auto& s = shops();
  auto it = s.folders.find(items);
  if (it != s.folders.end()) return it->second;
  const std::string dir = s.root + "/shop" + std::to_string(items);
  writeDemoShop(realFileSystem(), dir, items, 11);
  std::filesystem::copy_file(dir + "/MASTPOS.dbf", dir + "/MASTPOS.generated");
  return s.folders[items] = dir;
}

// Only MASTPOS.dbf is restored; the other files in the folder stay as the previous run left them.
void resetShop(long items) {
  const std::string& dir = shopFolder(items);
  std::filesystem::copy_file(dir + "/MASTPOS.generated", dir + "/MASTPOS.dbf",
                             std::filesystem::copy_options::overwrite_existing);
  // The copy's own write-back would otherwise fall into the run that follows.
  ::sync();
}

JobRun runJob(long items) { return runJobIn(shopFolder(items), items); }

namespace {

// The job's context over the counted real file system in `dir`; `body`
// runs there and returns the seconds it measured itself (0: the whole call).
template <class Body>
JobRun runInShop(const std::string& dir, long items, Body body) {
  // Restored only after the inner block ends, so the workspace and file system are destroyed while
  // still inside the shop folder.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  JobRun run;
  {
    CountingFs fs(realFileSystem());
    SteadyClock clock;
    NoKeys source(clock);
    Keyboard keys(source, clock);
    Rethrow errors;
    Context ctx;
    Screen screen(ctx.settings);
    Workspace ws(fs, ctx.settings, errors, clock);
    ctx.clock = &clock;
    ctx.keys = &keys;
    ctx.errors = &errors;
    ctx.screen = &screen;
    ctx.tables = &ws;
    ctx.fs = &fs;
    // The counter is static and would otherwise carry over from the previous run.
    CountingFile::recordLocks = 0;
    const auto t0 = std::chrono::steady_clock::now();
    run.seconds = body(ctx, fs, run);
    ws.closeAll();
    // A body that returns 0 is timed from t0 to after closeAll, so closing the tables is included
    // in its seconds.
    if (run.seconds == 0)
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A body that filled calls itself, as runPass does with its pass-only deltas, keeps them.
    // Otherwise the whole run's counts are taken, opens and closeAll included.
    if (run.calls.total() == 0) run.calls = fs.counts;
    run.recordLocks = CountingFile::recordLocks;
    run.items = items;
  }
  std::filesystem::current_path(old);
  return run;
}

}  // namespace

// An incomplete outcome throws with its in-use message, so a partial run is never returned as a
// result.
JobRun runJobIn(const std::string& dir, long items) {
  return runInShop(dir, items, [](Context& ctx, CountingFs&, JobRun& run) {
    const auto outcome = runKategori(ctx, {.unattended = true});
    if (!outcome.completed) throw std::runtime_error(outcome.inUseMessage);
    run.codeCounts = outcome.codeCounts;
    return 0.0;
  });
}

// The tables are opened and the counts snapshotted before the clock starts, and only kategoriPass
// plus commitAll are timed. calls is the per-field difference: for example, 500 reads before and
// 2,500 after give calls.read = 2,000.
JobRun runPass(long items) {
  return runInShop(shopFolder(items), items, [](Context& ctx, CountingFs& fs, JobRun& run) {
    Workspace& ws = *ctx.tables;
    if (auto no = openKategoriTables(ctx))
      throw std::runtime_error(no->failure ? no->failure->description : no->message);
    const CallCounts before = fs.counts;
    const auto t0 = std::chrono::steady_clock::now();
    KategoriOptions options{.unattended = true};
    KategoriPassState state(options);
    kategoriPass(ctx, state);
    ws.commitAll();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const CallCounts& now = fs.counts;
    run.calls = {now.lock - before.lock,         now.unlock - before.unlock,
                 now.read - before.read,         now.write - before.write,
                 now.lockWait - before.lockWait, now.size - before.size,
                 now.other - before.other};
    run.codeCounts = std::move(state.codeCounts);
    return s;
  });
}

// Runs the job at most once per item count, after a reset, and caches the result. The shop is left
// as that run changed it.
const JobRun& jobProfile(long items) {
  static std::map<long, JobRun> profiles;
  auto it = profiles.find(items);
  if (it == profiles.end()) {
    resetShop(items);
    it = profiles.emplace(items, runJob(items)).first;
  }
  return it->second;
}

// Loads the whole DBF and decodes the header little-endian: record count from bytes 4–7, header
// length from 8–9, record length from 10–11. Field descriptors are 32 bytes each from offset 32
// until a 0x0D byte, with the name as a C string at the start and the width at byte 16. Offsets
// start at 1 past the record's deletion flag, so widths 10 and 5 give offsets 1 and 11.
RawTable readRawTable(const std::string& path) {
  auto f = realFileSystem().open(path, OpenAccess::Read);
  if (!f) throw std::runtime_error("cannot open " + path);
  RawTable t;
  t.bytes.resize(f->size());
  f->readAt(0, t.bytes.data(), t.bytes.size());
  auto u16 = [&](size_t at) {
    return size_t(uint8_t(t.bytes[at])) | size_t(uint8_t(t.bytes[at + 1])) << 8;
  };
  t.count = u16(4) | u16(6) << 16;
  t.headerLen = u16(8);
  t.recLen = u16(10);
  size_t off = 1;
  for (size_t at = 32; t.bytes[at] != '\x0D'; at += 32) {
    const size_t w = uint8_t(t.bytes[at + 16]);
    t.fields[std::string(t.bytes.c_str() + at)] = {off, w};
    off += w;
  }
  return t;
}

// Counts steps per record of MASTPOS as generated. Pass one takes one step, plus one when the
// item's group is found and its name passes the group rule. Pass two takes one when the barcode is
// found in PETAKOD, plus one per matched item rule. An item with a matching group, a known barcode
// and two rules adds 2 and 3. Results are cached per item count.
const LiteralSteps& literalSteps(long items) {
  static std::map<long, LiteralSteps> done;
  if (auto it = done.find(items); it != done.end()) return it->second;
  const std::string& dir = shopFolder(items);
  const RawTable m = readRawTable(dir + "/MASTPOS.generated");
  const RawTable g = readRawTable(dir + "/GROUP.dbf");
  const RawTable p = readRawTable(dir + "/PETAKOD.dbf");
  // A seek finds the first key that begins with the value cut to the key.
  auto sortedColumn = [](const RawTable& t, const std::string& f) {
    std::vector<std::pair<std::string, size_t>> v;
    for (size_t i = 0; i < t.count; ++i) v.emplace_back(t.get(i, f), i);
    std::sort(v.begin(), v.end());
    return v;
  };
  auto seek = [](const std::vector<std::pair<std::string, size_t>>& keys, std::string value)
      -> const std::pair<std::string, size_t>* {
    if (keys.empty()) return nullptr;
    // The value is cut to the first key's width, which every key of the column shares, and
    // lower_bound finds the first key not below it. That key counts as found only if it begins
    // with the cut value.
    value.resize(std::min(value.size(), keys[0].first.size()));
    auto it = std::lower_bound(keys.begin(), keys.end(), std::pair{value, size_t(0)});
    return it != keys.end() && it->first.starts_with(value) ? &*it : nullptr;
  };
  const auto groups = sortedColumn(g, "G_KODE");
  const auto barcodes = sortedColumn(p, "BARCODE");
  const CategoryMatcher& rules = CategoryMatcher::standard();
  std::vector<const ItemRule*> matched;
  LiteralSteps n;
  for (size_t i = 0; i < m.count; ++i) {
    n.passOneLocks += 1;
    if (auto grp = seek(groups, m.get(i, "M_GROUP")); grp && rules.groupMatches(g.get(grp->second, "G_NAMA")))
      n.passOneLocks += 1;
    if (seek(barcodes, m.get(i, "M_URT"))) n.passTwoLocks += 1;
    rules.matchItem(m.get(i, "M_NAMA"), m.get(i, "M_URT"), matched);
    n.passTwoLocks += matched.size();
  }
  return done[items] = n;
}

// ru_maxrss is the process's peak resident size in kilobytes on Linux, not its current size.
long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace pos::bench

namespace pos::bench {

// One map shared by all benchmarks in the binary, keyed by kind and then by item count.
std::map<std::string, std::map<long, double>>& timings() {
  static std::map<std::string, std::map<long, double>> t;
  return t;
}

}  // namespace pos::bench
