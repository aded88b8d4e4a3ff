#include "platform/tone/wav/wav_tone_sink.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/os/output_guard.h"
#include "platform/tone/square_wave.h"

namespace pos {

namespace {

// A tone goes out a second at a time: memory stays small for any length,
// and a quit signal is acted on between the pieces.
constexpr long long kPiece = WavToneSink::kRate;
// The format's sizes are 32-bit: the data may not pass 4 GiB with the header.
constexpr long long kMaxSamples = (0xFFFFFFFFLL - 44) / 2;

// The library's "System error : No space left on device." as the system
// says it.
std::string plainReason(std::string why) {
  constexpr std::string_view kPrefix = "System error : ";
  if (why.starts_with(kPrefix)) why.erase(0, kPrefix.size());
  if (!why.empty() && why.back() == '.') why.pop_back();
  return why;
}

}  // namespace

std::unique_ptr<WavToneSink> WavToneSink::open(const std::string& path, std::string& error) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const OutputFile out = openOutputFile(path);
  if (out.fd < 0) {
    error = out.why;
    return nullptr;
  }
  SNDFILE* f = sf_open_fd(out.fd, SFM_WRITE, &info, SF_TRUE);
  if (!f) {
    error = sf_strerror(nullptr);
    ::close(out.fd);
    if (out.created) ::unlink(path.c_str());
    return nullptr;
  }
  // The header stays right after every write, so a program that ends
  // without closing the file still leaves a readable one.
  sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  return std::unique_ptr<WavToneSink>(new WavToneSink(f, path));
}

WavToneSink::~WavToneSink() { close(); }

void WavToneSink::close() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
  file_ = nullptr;
}

void WavToneSink::play(const Tone& t) {
  if (!file_ || t.ms <= 0) return;
  auto* f = static_cast<SNDFILE*>(file_);
  const long long total = static_cast<long long>(t.ms) * (kRate / 1000);
  if (samples_ + total > kMaxSamples) {
    close();  // whole up to here
    throw RtError(
        "Cannot write the WAV file \"" + path_ + "\": the tones pass the 4 GiB it can hold",
        "write WAV", path_);
  }
  SquareWave wave(t.hz, kRate);
  std::vector<int16_t> samples(size_t(std::min(total, kPiece)));
  for (long long left = total; left > 0;) {
    const auto n = sf_count_t(std::min<long long>(left, kPiece));
    wave.fill(samples.data(), size_t(n));
    const sf_count_t written = sf_write_short(f, samples.data(), n);
    if (written != n || sf_error(f) != SF_ERR_NO_ERROR) fail(f, plainReason(sf_strerror(f)));
    samples_ += written;
    left -= n;
    workTick();
  }
}

// What was written cannot be trusted to match its header, and a file that
// claims more than it holds is worse than none: a regular file goes.
void WavToneSink::fail(void* file, const std::string& why) {
  sf_close(static_cast<SNDFILE*>(file));
  file_ = nullptr;
  struct stat st {};
  const bool removed =
      ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path_.c_str()) == 0;
  throw RtError("Cannot write the WAV file \"" + path_ + "\": " + why +
                    (removed ? " (the unfinished file was removed)" : ""),
                "write WAV", path_);
}

}  // namespace pos
