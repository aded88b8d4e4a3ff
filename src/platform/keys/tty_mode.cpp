/*
 * Holds the process's single terminal mode in namespace-scope statics: enterRaw saves the original
 * mode once and builds the raw one, resumeRaw applies it, and leaveRaw puts the saved mode back
 * only while raw mode is in effect.
 */
#include "platform/keys/tty_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace pos::tty {
namespace {

int gFd = -1;
termios gSaved{};
termios gRaw{};
volatile sig_atomic_t gRawNow = 0;

}  // namespace

bool enterRaw(int fd) {
  if (!isatty(fd)) return false;
  // Only the first call saves and builds the modes; later calls, even with another fd, just
  // reapply raw mode to the first fd.
  if (gFd < 0) {
    if (tcgetattr(fd, &gSaved) != 0) return false;
    gRaw = gSaved;
    gRaw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    gRaw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    // Ctrl+C stays the interrupt, whatever the program is doing; the other
    // signal characters are keys.
    gRaw.c_lflag |= ISIG;
    gRaw.c_cc[VINTR] = 0x03;
    gRaw.c_cc[VQUIT] = _POSIX_VDISABLE;
    gRaw.c_cc[VSUSP] = _POSIX_VDISABLE;
    gRaw.c_cflag &= ~(CSIZE | PARENB);
    gRaw.c_cflag |= CS8;
    gRaw.c_cc[VMIN] = 1;
    gRaw.c_cc[VTIME] = 0;
    gFd = fd;
  }
  resumeRaw();
  return true;
}

void leaveRaw() noexcept {
  if (gFd < 0 || !gRawNow) return;
  tcsetattr(gFd, TCSADRAIN, &gSaved);
  gRawNow = 0;
}

void resumeRaw() noexcept {
  if (gFd < 0) return;
  if (tcsetattr(gFd, TCSAFLUSH, &gRaw) == 0) gRawNow = 1;
}

bool isRaw() noexcept { return gRawNow != 0; }

}  // namespace pos::tty
