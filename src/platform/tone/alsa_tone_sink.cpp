// The sound library is loaded with dlopen so that the program builds and runs
// where it is missing; its few functions are declared here by hand.
#include <dlfcn.h>

#include <algorithm>
#include <bit>

#include "platform/tone/square_wave.h"
#include "platform/tone/system_tone_sink.h"

namespace pos {
namespace {

struct snd_pcm;  // opaque

constexpr int kStreamPlayback = 0;
constexpr int kFormatS16Native = std::endian::native == std::endian::little ? 2 : 3;  // S16_LE/BE
constexpr int kAccessRwInterleaved = 3;
constexpr unsigned kRate = 44100;
constexpr unsigned kLatencyUs = 100000;
constexpr std::size_t kChunk = 1024;
constexpr int kMaxFailedWrites = 5;

struct AlsaApi {
  int (*open)(snd_pcm**, const char*, int, int);
  int (*setParams)(snd_pcm*, int, int, unsigned, unsigned, int, unsigned);
  long (*writei)(snd_pcm*, const void*, unsigned long);
  int (*recover)(snd_pcm*, int, int);
  int (*drain)(snd_pcm*);
  int (*close)(snd_pcm*);
  // After a drain the device must be prepared again before the next write.
  int (*prepare)(snd_pcm*);
};

// The library reports its own failures on stderr, which would scribble over
// the console screen; failures are handled by falling back instead.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

template <class F>
bool resolve(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

class AlsaToneSink : public ToneSink {
 public:
  AlsaToneSink(Clock& clock, const AlsaApi& api, snd_pcm* pcm)
      : clock_(clock), api_(api), pcm_(pcm) {}
  ~AlsaToneSink() override { api_.close(pcm_); }

  void play(const Tone& t) override {
    if (t.ms <= 0) return;
    int64_t total = int64_t(kRate) * t.ms / 1000;
    int64_t done = broken_ ? 0 : write(t.hz, total);
    // A device that failed mid-way still owes the caller the tone's length.
    if (done < total) clock_.sleepUs((total - done) * 1000000 / kRate);
  }

 private:
  // Returns the samples the device took; all of them unless it broke down.
  int64_t write(int hz, int64_t total) {
    if (api_.prepare(pcm_) < 0) return fail(0);
    SquareWave wave(hz, kRate);
    int16_t chunk[kChunk];
    int64_t done = 0;
    int failures = 0;
    while (done < total) {
      std::size_t n = static_cast<std::size_t>(std::min<int64_t>(kChunk, total - done));
      wave.fill(chunk, n);
      std::size_t off = 0;
      while (off < n) {
        long r = api_.writei(pcm_, chunk + off, n - off);
        if (r >= 0) {
          off += static_cast<std::size_t>(r);
          failures = 0;
        } else if (api_.recover(pcm_, static_cast<int>(r), 1) < 0 ||
                   ++failures > kMaxFailedWrites) {
          return fail(done + static_cast<int64_t>(off));
        }
      }
      done += static_cast<int64_t>(n);
    }
    api_.drain(pcm_);
    return done;
  }

  int64_t fail(int64_t done) {
    broken_ = true;
    return done;
  }

  Clock& clock_;
  AlsaApi api_;
  snd_pcm* pcm_;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<ToneSink> openAlsaToneSink(Clock& clock, const char* library, const char* device) {
  // Never dlclose: the library keeps its parsed configuration in globals
  // that must outlive every handle, and loading it again only counts up.
  void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  int (*setErrorHandler)(void (*)(const char*, int, const char*, int, const char*, ...));
  if (resolve(lib, "snd_lib_error_set_handler", setErrorHandler)) setErrorHandler(quietErrors);

  AlsaApi api{};
  if (!resolve(lib, "snd_pcm_open", api.open) ||
      !resolve(lib, "snd_pcm_set_params", api.setParams) ||
      !resolve(lib, "snd_pcm_writei", api.writei) ||
      !resolve(lib, "snd_pcm_recover", api.recover) || !resolve(lib, "snd_pcm_drain", api.drain) ||
      !resolve(lib, "snd_pcm_close", api.close) || !resolve(lib, "snd_pcm_prepare", api.prepare))
    return nullptr;

  snd_pcm* pcm = nullptr;
  if (api.open(&pcm, device, kStreamPlayback, 0) < 0 || !pcm) return nullptr;
  if (api.setParams(pcm, kFormatS16Native, kAccessRwInterleaved, 1, kRate, 1, kLatencyUs) < 0) {
    api.close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaToneSink>(clock, api, pcm);
}

}  // namespace pos
