// prnview as a user runs it, on streams of 1, 10 and 100 MB: the wall time
// and the peak memory of the process (ru_maxrss from wait4). Two kinds of
// stream: random bytes (a form feed every 256 bytes or so: the sheets drawn
// are full after a few kilobytes) and one line of text struck over and over
// (a single sheet: the whole stream is read). PRNVIEW=path measures another
// build of the program. One run each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path& workDir() {
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/prnviewbenchXXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) std::abort();
    return fs::path(d);
  }();
  return dir;
}

enum Kind { kRandom, kOverprinted };

fs::path stream(Kind kind, size_t megabytes) {
  const fs::path p =
      workDir() / (std::to_string(megabytes) + (kind == kRandom ? "mb-random.prn" : "mb-line.prn"));
  if (fs::exists(p)) return p;
  std::mt19937_64 rng(megabytes);
  std::string block(1 << 20, ' ');
  if (kind == kOverprinted) {
    const std::string line = std::string(79, 'W') + "\r";
    for (size_t i = 0; i < block.size(); ++i) block[i] = line[i % line.size()];
  }
  std::ofstream out(p, std::ios::binary);
  for (size_t m = 0; m < megabytes; ++m) {
    if (kind == kRandom)
      for (size_t i = 0; i < block.size(); i += 8) {
        const uint64_t w = rng();
        for (size_t k = 0; k < 8; ++k) block[i + k] = char(w >> (8 * k));
      }
    out.write(block.data(), std::streamsize(block.size()));
  }
  return p;
}

struct Run {
  int status = -1;
  double seconds = 0;
  double peakMb = 0;
};

Run runPrnview(const std::string& stream, const std::string& scale) {
  const char* env = std::getenv("PRNVIEW");
  const std::string program = env ? env : PRNVIEW_PATH;
  const std::string png = (workDir() / "out.png").string();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    execl(program.c_str(), program.c_str(), "--scale", scale.c_str(), stream.c_str(), png.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  Run r;
  int ws = 0;
  struct rusage ru {};
  if (wait4(pid, &ws, 0, &ru) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  r.peakMb = double(ru.ru_maxrss) / 1024;
  return r;
}

void BM_Prnview(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  const size_t mb = size_t(state.range(1));
  const std::string scale = std::to_string(state.range(2));
  const std::string path = stream(kind, mb).string();
  Run r;
  for (auto _ : state) r = runPrnview(path, scale);
  if (r.status != 0)
    state.SkipWithError(("prnview ended with status " + std::to_string(r.status)).c_str());
  state.counters["seconds"] = r.seconds;
  state.counters["peak_MB"] = r.peakMb;
}
BENCHMARK(BM_Prnview)
    ->ArgNames({"line", "MB", "scale"})
    ->ArgsProduct({{kRandom, kOverprinted}, {1, 10, 100}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(workDir());
  return 0;
}
