/*
 * Runs one program in a forked child that changes into the folder, reads from and writes to
 * /dev/null, sends stderr to an unlinked temp file, and execs the binary found under POS_APP_DIR.
 * The parent polls every 5 ms until the child exits or the deadline passes, then sends SIGKILL. It
 * decodes the wait status and reads stderr back from the temp file.
 */
#pragma once
// Runs one of our programs in a folder with a deadline: its status, its
// standard error, and whether it had to be killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace pos::test {

struct ProgramRun {
  int status = -1;  // exit status; 128 + signal when killed by one
  bool timedOut = false;
  std::string err;
};

inline std::string appPath(const std::string& program) {
  return std::string(POS_APP_DIR) + "/" + program;
}

inline ProgramRun runProgram(const std::string& dir, const std::vector<std::string>& argv,
                             std::chrono::seconds deadline = std::chrono::seconds(10)) {
  // The file is unlinked at once, so it disappears once its last descriptor closes; the child gets
  // it by inheritance.
  char errName[] = "/tmp/posrun-XXXXXX";
  int errFd = ::mkstemp(errName);
  ::unlink(errName);
  pid_t pid = ::fork();
  if (pid == 0) {
    // 126 and 127 separate a failed chdir from a failed exec.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::dup2(errFd, 2);
    std::vector<char*> args;
    std::string path = appPath(argv[0]);
    args.push_back(path.data());
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    for (auto& a : rest) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(path.c_str(), args.data());
    ::_exit(127);
  }
  ProgramRun run;
  const auto until = std::chrono::steady_clock::now() + deadline;
  int ws = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &ws, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > until) {
      run.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child killed by SIGKILL (9) reports 137.
  run.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  char buf[4096];
  ::lseek(errFd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(errFd, buf, sizeof buf)) > 0;) run.err.append(buf, size_t(n));
  ::close(errFd);
  return run;
}

}  // namespace pos::test
