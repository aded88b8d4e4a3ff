/*
 * Writes tones into a 16-bit mono PCM WAV file through libsndfile. open takes a descriptor from
 * openOutputFile, hands it to sf_open_fd so that closing the sound file also closes the
 * descriptor, and turns on automatic header updates. play renders each tone as a square wave and
 * writes it in one call. close ends the file once, and the destructor calls close.
 */
#include "platform/tone/wav_tone_sink.h"

#include <sndfile.h>
#include <unistd.h>

#include <vector>

#include "platform/os/output_guard.h"
#include "platform/tone/square_wave.h"

namespace pos {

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
    // A file is unlinked only when openOutputFile reports it created it, so a file that already
    // existed before open is not deleted.
    if (out.created) ::unlink(path.c_str());
    return nullptr;
  }
  // The header stays right after every write, so a program that ends
  // without closing the file still leaves a readable one.
  sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  return std::unique_ptr<WavToneSink>(new WavToneSink(f));
}

WavToneSink::~WavToneSink() { close(); }

void WavToneSink::close() {
  if (file_) sf_close(static_cast<SNDFILE*>(file_));
  // Clearing the handle makes a second close, and the destructor after an explicit close, do
  // nothing; play then returns at its first check.
  file_ = nullptr;
}

void WavToneSink::play(const Tone& t) {
  if (!file_ || t.ms <= 0) return;
  // There are kRate / 1000 samples per millisecond, so at a 48000 rate a 250 ms tone is 12000
  // samples, all held in one buffer.
  std::vector<int16_t> samples(size_t(t.ms) * (kRate / 1000));
  SquareWave(t.hz, kRate).fill(samples.data(), samples.size());
  samples_ +=
      sf_write_short(static_cast<SNDFILE*>(file_), samples.data(), sf_count_t(samples.size()));
}

}  // namespace pos
