// The category job as a workstation runs it on a shop folder of a file
// server: the demo shop is mounted through latency_fs, which delays every
// file call by a set time, and the unattended job runs there and on the
// local folder. Prints the time, the file calls per item by kind and the
// ratio of the two times.
//
//   kategori_latency_bench [--items=10000,50000] [--delay-ms=0.3] [--runs=1]
//
// Needs /dev/fuse and the right to mount; without them it says so and skips.
#include <fcntl.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_shop.h"

namespace pos::bench {
namespace {

constexpr long kFuseMagic = 0x65735546;

std::vector<double> numbers(const std::string& list) {
  std::vector<double> out;
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    if (comma > at) out.push_back(std::atof(list.substr(at, comma - at).c_str()));
    at = comma + 1;
  }
  return out;
}

bool mounted(const std::string& dir) {
  struct statfs st {};
  return ::statfs(dir.c_str(), &st) == 0 && long(st.f_type) == kFuseMagic;
}

struct MountFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// latency_fs serving `folder` at a fresh mount point for as long as it
// lives; unmounted on every way out, a crash of ours included (the server
// ends with its parent).
class LatencyMount {
 public:
  LatencyMount(const std::string& folder, double delayMs) {
    char tmpl[] = "/tmp/poslatencymntXXXXXX";
    if (!::mkdtemp(tmpl)) throw MountFailed("cannot make a mount point");
    point_ = tmpl;
    const std::string delay = "--delay-us=" + std::to_string(long(delayMs * 1000 + 0.5));
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("LATENCY_FS_PARENT_DEATH", "1", 1);
      ::execl(LATENCY_FS_PATH, "latency_fs", folder.c_str(), point_.c_str(), delay.c_str(), "-f",
              static_cast<char*>(nullptr));
      std::perror("exec latency_fs");
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mounted(point_)) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        cleanUp();
        throw MountFailed("latency_fs could not mount (see its message above)");
      }
      if (std::chrono::steady_clock::now() > deadline) {
        cleanUp();
        throw MountFailed("latency_fs did not mount within 10 s");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~LatencyMount() { cleanUp(); }
  LatencyMount(const LatencyMount&) = delete;
  LatencyMount& operator=(const LatencyMount&) = delete;
  const std::string& point() const { return point_; }

 private:
  void cleanUp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);  // the server unmounts as it ends
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (mounted(point_)) {
      const std::string cmd = "fusermount3 -u " + point_;
      if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "could not unmount %s\n", point_.c_str());
    }
    ::rmdir(point_.c_str());
  }
  std::string point_;
  pid_t pid_ = -1;
};

// Why FUSE cannot be used here, or empty.
std::string fuseUnusable() {
  int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse: ") + std::strerror(errno);
  ::close(fd);
  return {};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Timed {
  double seconds = 0;
  JobRun last;
};

template <class Run>
Timed timedRuns(long items, int runs, Run run) {
  std::vector<double> s;
  Timed t;
  for (int i = 0; i < runs; ++i) {
    resetShop(items);
    t.last = run();
    s.push_back(t.last.seconds);
  }
  t.seconds = median(s);
  return t;
}

void printRow(long items, const char* where, const Timed& t, double local) {
  const CallCounts& c = t.last.calls;
  const double n = double(items);
  std::printf("%8ld %9s %9.2f %7.2f %7.2f | %6.2f %6.2f %8.2f %8.2f %6.2f %5.2f %5.2f\n", items,
              where, t.seconds, local > 0 ? t.seconds / local : 0.0, double(c.total()) / n,
              double(c.read) / n, double(c.write) / n, double(c.lock - c.lockWait) / n,
              double(c.lockWait) / n, double(c.unlock) / n, double(c.size) / n,
              double(c.other) / n);
  std::fflush(stdout);
}

}  // namespace
}  // namespace pos::bench

int main(int argc, char** argv) {
  using namespace pos::bench;
  std::vector<double> items{10'000, 50'000}, delays{0.3};
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--items=", 0) == 0) {
      items = numbers(a.substr(8));
    } else if (a.rfind("--delay-ms=", 0) == 0) {
      delays = numbers(a.substr(11));
    } else if (a.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(a.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: %s [--items=10000,50000] [--delay-ms=0.3] [--runs=1]\n",
                   argv[0]);
      return 2;
    }
  }
  if (std::string why = fuseUnusable(); !why.empty()) {
    std::printf("kategori_latency_bench skipped: FUSE cannot be used here (%s)\n", why.c_str());
    return 0;
  }
  std::printf("time: median of %d run(s); ratio: to the local folder; calls per item by kind\n",
              runs);
  std::printf("%8s %9s %9s %7s %7s | %6s %6s %8s %8s %6s %5s %5s\n", "items", "delay ms", "seconds",
              "ratio", "calls", "read", "write", "tryLock", "lockWait", "unlock", "size", "other");
  try {
    for (double count : items) {
      const long n = long(count);
      const std::string& folder = shopFolder(n);
      const Timed local = timedRuns(n, runs, [&] { return runJob(n); });
      printRow(n, "local", local, local.seconds);
      for (double delay : delays) {
        LatencyMount mount(folder, delay);
        const Timed remote = timedRuns(n, runs, [&] { return runJobIn(mount.point(), n); });
        char label[32];
        std::snprintf(label, sizeof label, "%.2f", delay);
        printRow(n, label, remote, local.seconds);
        if (remote.last.codeCounts != local.last.codeCounts) {
          std::fprintf(stderr, "the codes written through latency_fs differ from the local run\n");
          return 1;
        }
      }
    }
  } catch (const MountFailed& e) {
    std::printf("kategori_latency_bench skipped: %s\n", e.what());
    return 0;
  }
  return 0;
}
