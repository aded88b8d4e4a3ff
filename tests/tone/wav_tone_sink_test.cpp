#include "platform/tone/wav/wav_tone_sink.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "support/forked_child.h"

namespace pos {
namespace {

std::string tempWav(const char* what) {
  return (std::filesystem::temp_directory_path() /
          (std::string(what) + "-" + std::to_string(getpid()) + ".wav"))
      .string();
}

// The RIFF size, and where the data chunk begins and how long it says it is.
struct WavLayout {
  uint32_t riffSize = 0;
  uint64_t dataAt = 0;
  uint32_t dataSize = 0;
};
WavLayout layoutOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  auto u32 = [&] {
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  };
  WavLayout w;
  char id[5] = {};
  in.read(id, 4);
  w.riffSize = u32();
  in.read(id, 4);  // WAVE
  while (in.read(id, 4)) {
    const uint32_t size = u32();
    if (std::string(id) == "data") {
      w.dataAt = uint64_t(in.tellg());
      w.dataSize = size;
      break;
    }
    in.seekg(size + (size & 1), std::ios::cur);
  }
  return w;
}

// Reads the file back with Python's wave module, an independent reader:
// rate, width, channels, frames, then the sign changes in each segment of
// the given lengths in samples.
std::vector<long> readBack(const std::string& path, const std::vector<long>& segments) {
  std::string seg;
  for (long s : segments) seg += std::to_string(s) + ",";
  const std::string script =
      "import sys, wave, array\n"
      "w = wave.open(sys.argv[1])\n"
      "d = array.array('h', w.readframes(w.getnframes()))\n"
      "print(w.getframerate(), w.getsampwidth(), w.getnchannels(), w.getnframes())\n"
      "pos = 0\n"
      "for n in [int(x) for x in sys.argv[2].split(',') if x]:\n"
      "    s = d[pos:pos + n]; pos += n\n"
      "    print(sum(1 for i in range(1, len(s)) if (s[i] >= 0) != (s[i - 1] >= 0)))\n";
  char tmpl[] = "/tmp/wavreadXXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  FILE* p = popen(("python3 " + std::string(tmpl) + " '" + path + "' '" + seg + "'").c_str(), "r");
  std::vector<long> out;
  long v;
  while (p && std::fscanf(p, "%ld", &v) == 1) out.push_back(v);
  if (p) pclose(p);
  std::filesystem::remove(tmpl);
  return out;
}

TEST(WavToneSink, WritesEachToneItsWholeMillisecondsAsASquareWave) {
  if (std::system("python3 -c 'import wave' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with the wave module is not installed";
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tones-" + std::to_string(getpid()) + ".wav"))
          .string();
  const std::vector<Tone> tones = {
      normalizeTone(440, 4),      // 219 ms
      normalizeTone(0, 4),        // a rest
      normalizeTone(20, 2),       // below 37 Hz: silence
      normalizeTone(523.23, 16),  // 523 Hz, 879 ms
      normalizeTone(1046.5, 1),   // 1046 Hz, 54 ms
      normalizeTone(220.8, 1),    // 220 Hz
  };
  std::string error;
  auto sink = WavToneSink::open(path, error);
  ASSERT_TRUE(sink) << error;
  long long total = 0;
  std::vector<long> segments;
  for (const Tone& t : tones) {
    sink->play(t);
    segments.push_back(long(t.ms) * 48);
    total += segments.back();
  }
  EXPECT_EQ(sink->samples(), total);
  sink->close();
  const auto back = readBack(path, segments);
  std::filesystem::remove(path);
  ASSERT_EQ(back.size(), 4 + tones.size());
  EXPECT_EQ(back[0], 48000);
  EXPECT_EQ(back[1], 2);
  EXPECT_EQ(back[2], 1);
  EXPECT_EQ(back[3], total);  // no gaps, nothing extra
  for (size_t i = 0; i < tones.size(); ++i) {
    // A square wave changes sign 2·Hz·seconds times, give or take one.
    const double want = 2.0 * tones[i].hz * tones[i].ms / 1000.0;
    EXPECT_NEAR(double(back[4 + i]), want, 1.0) << "tone " << i << " at " << tones[i].hz << " Hz";
  }
}

TEST(WavToneSink, AFileThatCannotBeWrittenIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(WavToneSink::open("/nonexistent-folder/x.wav", error));
  EXPECT_FALSE(error.empty());
}

// A disk that fills up (here a file size limit, which fails writes the same
// way): an error naming the file, and no file left that claims more than
// it holds.
TEST(WavToneSink, AShortWriteIsAnErrorAndLeavesNoFile) {
  const std::string path = tempWav("full");
  std::string error;
  auto sink = WavToneSink::open(path, error);
  ASSERT_TRUE(sink) << error;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    sink->play(normalizeTone(440, 91));  // 5 s, 480,000 bytes
  } catch (const RtError& e) {
    message = e.description;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(path));
  sink->play(normalizeTone(440, 1));  // later tones are dropped
  sink->close();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A quit signal during a long tone ends the program after the piece being
// written; the exit hook's close leaves a header that matches the data.
TEST(WavToneSink, AQuitSignalEndsALongToneWithAWholeFile) {
  const std::string path = tempWav("quit");
  test::ForkedChild child([&](const test::ForkedChild::Channel&) {
    std::string error;
    auto sink = WavToneSink::open(path, error);
    if (!sink) return 2;
    addExitHook([&] { sink->close(); });
    simulateQuitSignal(SIGTERM);
    sink->play(normalizeTone(440, 18200));  // 1000 s
    return 0;
  });
  EXPECT_EQ(child.wait(), 128 + SIGTERM);
  const auto w = layoutOf(path);
  const auto size = std::filesystem::file_size(path);
  std::filesystem::remove(path);
  EXPECT_GT(w.dataSize, 0u);
  EXPECT_LT(w.dataSize, 1000u * WavToneSink::kRate * 2);
  EXPECT_EQ(w.dataAt + w.dataSize, size);
  EXPECT_EQ(uint64_t(w.riffSize) + 8, size);
}

}  // namespace
}  // namespace pos
