#include "platform/tone/wav_tone_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace pos {
namespace {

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

}  // namespace
}  // namespace pos
