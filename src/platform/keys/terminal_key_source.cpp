/*
 * Reads the terminal in raw mode and turns its bytes into keys. pump waits with poll on the
 * terminal and an optional wake descriptor, feeds the bytes read to the KeyDecoder and queues the
 * keys in ready_. read serves ready_ first. When a sequence is held longer than the escape delay
 * after the last byte, read calls timeout on the decoder. The constructor enters raw mode and the
 * destructor leaves it if that succeeded.
 */
#include "platform/keys/terminal_key_source.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/keys/tty_mode.h"

namespace pos {
namespace {

int64_t nowUs() {
  using namespace std::chrono;
  // A steady clock, so a change of wall time does not move the deadlines.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Rounds up, so 1500 us waits 2 ms rather than ending early; capped to fit an int.
int toPollMs(int64_t us) {
  if (us <= 0) return 0;
  return static_cast<int>(std::min<int64_t>((us + 999) / 1000, 1 << 30));
}

}  // namespace

TerminalKeySource::TerminalKeySource(Options options) : options_(std::move(options)) {
  raw_ = tty::enterRaw(options_.fd);
}

TerminalKeySource::~TerminalKeySource() {
  if (raw_) tty::leaveRaw();
}

// An ESC still held when the time runs out stays held: a later read turns
// it into Esc once the escape delay has passed.
std::optional<int> TerminalKeySource::read(int64_t timeoutUs) {
  const int64_t deadline = timeoutUs < 0 ? -1 : nowUs() + timeoutUs;
  bool polled = false;
  for (;;) {
    if (!ready_.empty()) {
      const int k = ready_.front();
      ready_.pop_front();
      return k;
    }
    const int64_t now = nowUs();
    // Measured from the last byte received, not from the start of this read.
    const int64_t escapeEnd = lastByteUs_ + options_.escapeDelayMs * int64_t{1000};
    if (decoder_.pending() && now >= escapeEnd) {
      std::vector<int> keys;
      decoder_.timeout(keys);
      ready_.insert(ready_.end(), keys.begin(), keys.end());
      continue;
    }
    // polled makes a zero timeout still poll once, picking up bytes that are already waiting.
    if (polled && deadline >= 0 && now >= deadline) return std::nullopt;
    int64_t until = deadline;
    // While bytes are held, wake by escapeEnd so a lone ESC is released on time.
    if (decoder_.pending()) until = until < 0 ? escapeEnd : std::min(until, escapeEnd);
    pump(until < 0 ? -1 : toPollMs(until - now));
    polled = true;
  }
}

void TerminalKeySource::pump(int waitMs) {
  pollfd fds[2] = {{options_.fd, POLLIN, 0}, {options_.wakeFd, POLLIN, 0}};
  const nfds_t count = options_.wakeFd >= 0 ? 2 : 1;
  const int n = poll(fds, count, waitMs);
  if (n < 0) {
    // A signal breaking poll is reported as a wake.
    if (errno == EINTR && options_.onWake) options_.onWake();
    return;
  }
  // The wake descriptor is not read here; onWake must drain it or poll keeps reporting it.
  if (count == 2 && (fds[1].revents & POLLIN) && options_.onWake) options_.onWake();
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return;

  char buf[256];
  // At most 256 bytes per pump; the rest stay for the next poll.
  const ssize_t got = ::read(options_.fd, buf, sizeof buf);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file and read errors other than EINTR and EAGAIN both count as the end of input; SIGHUP
  // is raised when no onEnd is set.
  if (got <= 0) {
    if (options_.onEnd)
      options_.onEnd();
    else
      raise(SIGHUP);
    return;
  }
  // Stamped before decoding, so the escape delay runs from this batch.
  lastByteUs_ = nowUs();
  std::vector<int> keys;
  decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), keys);
  ready_.insert(ready_.end(), keys.begin(), keys.end());
}

}  // namespace pos
