#pragma once
// A child process for lock and crash tests: runs a function, talks to the
// parent through two pipes (child -> parent "ready" bytes, parent -> child
// "go on" bytes) and is killed and reaped when the test lets go of it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace pos::test {

class ForkedChild {
 public:
  struct Channel {
    int toParent, fromParent;
    void ready() const {
      char b = 1;
      (void)!::write(toParent, &b, 1);
    }
    // Blocks until the parent says go on (or goes away).
    void waitGo() const {
      char b;
      (void)!::read(fromParent, &b, 1);
    }
  };

  explicit ForkedChild(const std::function<int(const Channel&)>& body) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      int rc = 99;
      try {
        rc = body(Channel{up[1], down[0]});
      } catch (...) {
      }
      ::_exit(rc);
    }
    ::close(up[1]);
    ::close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
  }
  ~ForkedChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fromChild_ >= 0) ::close(fromChild_);
    if (toChild_ >= 0) ::close(toChild_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads n "ready" bytes; false when the child ended first.
  bool awaitReady(int n = 1) {
    for (int i = 0; i < n; ++i) {
      char b;
      if (::read(fromChild_, &b, 1) != 1) return false;
    }
    return true;
  }
  void go() {
    char b = 1;
    (void)!::write(toChild_, &b, 1);
  }
  void kill() { ::kill(pid_, SIGKILL); }
  // Exit status, or 128 + signal.
  int wait() {
    if (!reaped_) {
      int st = 0;
      ::waitpid(pid_, &st, 0);
      reap(st);
    }
    return status_;
  }
  // True once the child has ended; does not wait.
  bool finished() {
    int st = 0;
    if (!reaped_ && ::waitpid(pid_, &st, WNOHANG) == pid_) reap(st);
    return reaped_;
  }

 private:
  void reap(int st) {
    reaped_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  int fromChild_ = -1, toChild_ = -1;
};

}  // namespace pos::test
