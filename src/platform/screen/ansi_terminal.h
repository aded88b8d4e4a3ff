#pragma once
// The real terminal: takes it over (alternate screen, signal handlers, an
// exit hook), presents the screen model through an AnsiWriter, and gives it
// back as it was found on every way out:
//
// - normal end: the destructor, and the exit hook it registers;
// - an error that quits: quitWithError runs the exit hooks;
// - SIGTERM, SIGHUP, SIGINT (caught through platform/runtime/interrupt.h):
//   at the next interrupt point of long work, sleep, present() or key wait
//   the terminal is restored, the exit hooks run (pending table writes among
//   them) and the program exits with 128 + the signal. A second such signal
//   before that restores the terminal at once and exits without the hooks;
// - SIGTSTP: restores, stops; SIGCONT takes the terminal again (raw input,
//   alternate screen) and the next present() or key wait redraws everything;
// - SIGWINCH: redraws; a terminal smaller than 80x25 shows a message and the
//   program waits until it is large enough.
//
// The key source (TerminalKeySource) owns raw input; give it wakeFd() and an
// onWake that calls serviceSignals(), so signals are handled while the
// program waits for a key. One AnsiTerminal at a time.
#include <memory>
#include <optional>

#include "platform/screen/ansi_writer.h"
#include "platform/screen/screen.h"

namespace pos {

class AnsiTerminal {
 public:
  // Takes over the terminal on outFd, waiting first until it is at least
  // 80x25.
  // Without quitSignals the program's own handlers for SIGTERM, SIGHUP and
  // SIGINT stay; the terminal is then given back by restore() alone.
  explicit AnsiTerminal(int outFd = 1, bool quitSignals = true);
  explicit AnsiTerminal(int outFd, ColorMode mode, bool quitSignals = true);
  ~AnsiTerminal();
  AnsiTerminal(const AnsiTerminal&) = delete;
  AnsiTerminal& operator=(const AnsiTerminal&) = delete;

  // Handles pending signals, then draws what changed. The screen must stay
  // alive while the terminal may redraw it (resize, continue).
  void present(const Screen& screen);
  // Rings the terminal's bell.
  void bell();
  // Handles what signals asked for since the last call (quit, redraw, size).
  void serviceSignals();
  // Readable when a signal is waiting for serviceSignals().
  int wakeFd() const;
  ColorMode colorMode() const { return writer_.mode(); }
  // Leaves the terminal as found: attributes, cursor, main screen, input
  // mode. Safe to call more than once.
  void restore() noexcept;

 private:
  class FdSink;
  void takeOver();
  void waitUntilLargeEnough();
  void redrawAll();
  [[noreturn]] void quitOnSignal(int sig);

  int outFd_;
  bool quitSignals_;
  std::unique_ptr<FdSink> sink_;
  std::optional<GlyphTable> glyphs_;  // when the locale is not UTF-8
  AnsiWriter writer_;
  const Screen* last_ = nullptr;
  int exitHook_ = -1;
};

}  // namespace pos
