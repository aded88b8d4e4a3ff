// The program on 10 MB of random bytes, with its peak memory as the kernel
// counts it (ru_maxrss of the finished child): the stream is read only as
// far as the sheets drawn, whatever its length.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kBoundKb = 300 * 1024;  // shadow memory and quarantine on top
#else
constexpr long kBoundKb = 100 * 1024;
#endif

TEST(Prnview, TenMegabytesOfRandomBytesStayWithinTheMemoryBound) {
  char tmpl[] = "/tmp/prnviewmemXXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  const std::string stream = (dir / "r.prn").string(), png = (dir / "r.png").string();
  {
    std::mt19937_64 rng(10);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(stream, std::ios::binary);
    for (int mb = 0; mb < 10; ++mb) {
      for (auto& w : block) w = rng();
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    execl(PRNVIEW_PATH, PRNVIEW_PATH, "--scale", "1", stream.c_str(), png.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int ws = 0;
  struct rusage ru {};
  ASSERT_EQ(wait4(pid, &ws, 0, &ru), pid);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << ws;
  EXPECT_GT(std::filesystem::file_size(png), 0u);
  EXPECT_LT(ru.ru_maxrss, kBoundKb) << "peak " << ru.ru_maxrss / 1024 << " MB";
  std::filesystem::remove_all(dir);
}

}  // namespace
