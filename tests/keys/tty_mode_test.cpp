// The raw input mode of the terminal: keys arrive byte by byte, unechoed,
// but Ctrl+C is still the interrupt (SIGINT to the program), while Ctrl+Z
// and Ctrl+Backslash are keys.
#include "platform/keys/tty_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace pos::testing {
namespace {

TEST(TtyMode, CtrlCIsSigintAndTheOtherSignalKeysAreKeys) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own with the pty as its terminal, as a shell gives one.
    alarm(20);  // a failing check ends the child instead of hanging the test
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0 || !tty::enterRaw(fd)) _exit(2);
    termios t{};
    tcgetattr(fd, &t);
    const bool mode = (t.c_lflag & ISIG) && !(t.c_lflag & (ICANON | ECHO)) &&
                      t.c_cc[VINTR] == 3 && t.c_cc[VQUIT] == _POSIX_VDISABLE &&
                      t.c_cc[VSUSP] == _POSIX_VDISABLE;
    char c = mode ? 'm' : '-';
    (void)!write(report[1], &c, 1);
    for (int i = 0; i < 2; ++i) {  // Ctrl+Z and Ctrl+Backslash come as bytes
      if (read(fd, &c, 1) != 1) _exit(3);
      (void)!write(report[1], &c, 1);
    }
    for (;;) pause();  // until Ctrl+C ends it
  }
  ASSERT_GT(pid, 0);
  char c = 0;
  ASSERT_EQ(read(report[0], &c, 1), 1);
  EXPECT_EQ(c, 'm') << "raw mode without the interrupt, or with other signal keys";
  ASSERT_EQ(write(master, "\x1a\x1c", 2), 2);
  ASSERT_EQ(read(report[0], &c, 1), 1);
  EXPECT_EQ(c, '\x1a');
  ASSERT_EQ(read(report[0], &c, 1), 1);
  EXPECT_EQ(c, '\x1c');
  ASSERT_EQ(write(master, "\x03", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  close(report[0]);
  close(report[1]);
  close(master);
}

}  // namespace
}  // namespace pos::testing
