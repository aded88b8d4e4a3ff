#include "platform/screen/ansi_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keys/tty_mode.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/screen/terminal_colors.h"

namespace pos {
namespace {

// Alternate screen, no autowrap (so the bottom-right cell cannot scroll),
// cleared. Leaving resets attributes, cursor shape and visibility first.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
// Leaving also selects the ordinary character set, in case a frame was cut.
constexpr char kLeave[] = "\x1b[0m\x1b(B\x0f\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr char kClear[] = "\x1b[0m\x1b[H\x1b[2J";

// State the signal handlers share with the terminal; only async-signal-safe
// work happens in the handlers themselves.
int gOutFd = -1;
int gWake[2] = {-1, -1};
volatile sig_atomic_t gTaken = 0;    // the terminal is in our mode
volatile sig_atomic_t gRedraw = 0;   // continued or resized
volatile sig_atomic_t gStopped = 0;  // left the terminal for a stop
volatile sig_atomic_t gContinued = 0;

void writeAll(int fd, const char* p, size_t n) noexcept {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    if (w <= 0) return;  // the terminal is gone; nothing more to do
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void writeConst(const char* s) noexcept { writeAll(gOutFd, s, std::strlen(s)); }

void wake() noexcept {
  const int saved = errno;
  if (gWake[1] >= 0) (void)!::write(gWake[1], "", 1);
  errno = saved;
}

void leaveNow() noexcept {
  if (!gTaken) return;
  gTaken = 0;
  writeConst(kLeave);
  tty::leaveRaw();
}

void enterNow() noexcept {
  tty::resumeRaw();
  writeConst(kEnter);
  gTaken = 1;
}

void onResize(int) {
  gRedraw = 1;
  wake();
}

void onContinue(int) {
  const int saved = errno;
  gContinued = 1;
  if (gStopped || gTaken) {
    gStopped = 0;
    enterNow();
    gRedraw = 1;
    wake();
  }
  errno = saved;
}

void onStop(int) {
  const int saved = errno;
  gStopped = gTaken;
  leaveNow();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  gContinued = 0;
  raise(SIGTSTP);
  // Continued: onContinue has taken the terminal again. In an orphaned
  // process group the kernel drops the stop, so take it back here.
  if (!gContinued) onContinue(SIGCONT);
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigaction(SIGTSTP, &sa, nullptr);
  errno = saved;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

bool largeEnough(int fd, int& cols, int& rows) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return true;  // not a terminal
  cols = ws.ws_col;
  rows = ws.ws_row;
  return cols >= Screen::kCols && rows >= Screen::kRows;
}

}  // namespace

class AnsiTerminal::FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { writeAll(fd_, bytes.data(), bytes.size()); }

 private:
  int fd_;
};

AnsiTerminal::AnsiTerminal(int outFd, bool quitSignals)
    : AnsiTerminal(outFd, [] {
        const char* term = std::getenv("TERM");
        return colorModeFor(term ? term : "");
      }(), quitSignals) {}

AnsiTerminal::AnsiTerminal(int outFd, ColorMode mode, bool quitSignals)
    : outFd_(outFd),
      quitSignals_(quitSignals),
      sink_(std::make_unique<FdSink>(outFd)),
      glyphs_(glyphsForTerminal()),
      writer_(*sink_, mode) {
  if (glyphs_) writer_.setGlyphs(&*glyphs_);
  gOutFd = outFd_;
  gRedraw = 0;
  gStopped = 0;
  if (pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
  takeOver();
  // Quit signals are the interrupt point's (interrupt.h): it wakes the key
  // wait through our pipe, and a second signal gives the terminal back here.
  if (quitSignals_) {
    catchQuitSignals();
    setQuitWakeFd(gWake[1]);
    setQuitEmergency(leaveNow);
  }
  install(SIGWINCH, onResize);
  install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  exitHook_ = addExitHook([this] { restore(); });
  waitUntilLargeEnough();
}

AnsiTerminal::~AnsiTerminal() {
  restore();
  removeExitHook(exitHook_);
  if (quitSignals_) {
    setQuitWakeFd(-1);
    setQuitEmergency(nullptr);
    releaseQuitSignals();
  }
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) signal(sig, SIG_DFL);
  for (int& fd : gWake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void AnsiTerminal::takeOver() {
  writeConst(kEnter);
  gTaken = 1;
  writer_.invalidate();
}

void AnsiTerminal::restore() noexcept {
  sigset_t set, old;
  sigfillset(&set);
  sigprocmask(SIG_BLOCK, &set, &old);  // no handler between the check and the write
  leaveNow();
  gStopped = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int AnsiTerminal::wakeFd() const { return gWake[0]; }

void AnsiTerminal::bell() {
  if (gTaken) sink_->write("\a");
}

void AnsiTerminal::present(const Screen& screen) {
  last_ = &screen;
  serviceSignals();
  if (gTaken) writer_.present(screen);
}

void AnsiTerminal::serviceSignals() {
  if (gWake[0] >= 0) {
    char buf[64];
    while (::read(gWake[0], buf, sizeof buf) > 0) {
    }
  }
  if (int sig = pendingQuitSignal()) quitOnSignal(sig);
  if (gRedraw && gTaken) {
    gRedraw = 0;
    waitUntilLargeEnough();
    redrawAll();
  }
}

void AnsiTerminal::redrawAll() {
  writeConst(kClear);
  writer_.invalidate();
  if (last_) writer_.present(*last_);
}

// The message goes where the program would draw; keys typed meanwhile stay
// in the terminal's buffer for later.
void AnsiTerminal::waitUntilLargeEnough() {
  int cols = 0, rows = 0, shownCols = -1, shownRows = -1;
  bool waited = false;
  while (!largeEnough(outFd_, cols, rows)) {
    if (cols != shownCols || rows != shownRows) {
      const std::string msg = "Terminal is " + std::to_string(cols) + "x" + std::to_string(rows) +
                              "; this program needs at least 80 columns and 25 rows. "
                              "Please enlarge the window.";
      writeConst(kClear);
      writeConst("\x1b[?7h");  // wrapped, so a narrow window shows all of it
      sink_->write(msg);
      writeConst("\x1b[?7l");
      shownCols = cols, shownRows = rows;
    }
    waited = true;
    pollfd pfd{gWake[0], POLLIN, 0};
    poll(&pfd, gWake[0] >= 0 ? 1 : 0, 500);
    char buf[64];
    while (gWake[0] >= 0 && ::read(gWake[0], buf, sizeof buf) > 0) {
    }
    if (int sig = pendingQuitSignal()) quitOnSignal(sig);
  }
  if (waited) {
    writeConst(kClear);
    writer_.invalidate();
  }
}

void AnsiTerminal::quitOnSignal(int sig) {
  restore();
  exitForSignal(sig);
}

}  // namespace pos
