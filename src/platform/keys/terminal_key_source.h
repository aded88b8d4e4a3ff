#pragma once
// Keys from the real terminal: reads the input descriptor in raw mode, waits
// with poll() and decodes escape sequences with the KeyDecoder. It draws
// nothing; when a signal wakes the wait (resize, continue, quit) it calls
// back into the terminal renderer, which handles it.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/keys/key_decoder.h"
#include "platform/keys/keyboard.h"

namespace pos {

class TerminalKeySource : public KeySource {
 public:
  struct Options {
    int fd = 0;                    // standard input
    int escapeDelayMs = 35;        // how long ESC waits for the rest of a sequence
    int wakeFd = -1;               // readable when a signal needs handling, or -1
    std::function<void()> onWake;  // handles it (and empties wakeFd)
    // Called when the input ends (the terminal hung up). By default the
    // process gets SIGHUP, which the renderer turns into an orderly exit.
    std::function<void()> onEnd;
  };

  // Switches fd to raw input when it is a terminal; the destructor puts the
  // old mode back.
  explicit TerminalKeySource(Options options);
  ~TerminalKeySource() override;
  TerminalKeySource(const TerminalKeySource&) = delete;
  TerminalKeySource& operator=(const TerminalKeySource&) = delete;

  std::optional<int> read(int64_t timeoutUs) override;

 private:
  // Waits up to waitMs (negative: no limit) and decodes what arrives.
  void pump(int waitMs);

  Options options_;
  bool raw_ = false;
  KeyDecoder decoder_;
  std::deque<int> ready_;
  int64_t lastByteUs_ = 0;
};

}  // namespace pos
