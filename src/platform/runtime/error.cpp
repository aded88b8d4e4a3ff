/*
 * Builds error values, keeps a process-wide table of exit hooks, and ends the program after an
 * error. Hooks are stored in a map under rising ids, so walking it in reverse runs the newest hook
 * first. quitWithError runs the hooks before writing to standard error, then leaves with status 1
 * through _Exit, which skips static destructors and atexit handlers.
 */
#include "platform/runtime/error.h"

#include "platform/os/shown_name.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace pos {

Error::Error(std::string desc, std::string op, std::string subj, bool retry, bool dflt)
    : std::runtime_error(desc),
      description(std::move(desc)),
      operation(std::move(op)),
      subject(std::move(subj)),
      canRetry(retry),
      canDefault(dflt) {}

Error Error::damaged(std::string desc, std::string op, std::string file) {
  Error e(std::move(desc), std::move(op), std::move(file));
  e.damagedFile = true;
  e.kind = ErrorKind::DamagedFile;
  return e;
}

namespace {
struct Hooks {
  std::map<int, std::function<void()>> byId;
  int next = 1;
  bool running = false;
};
Hooks& hooks() {
  static Hooks h;
  return h;
}
}  // namespace

int addExitHook(std::function<void()> hook) {
  auto& h = hooks();
  int id = h.next++;
  h.byId[id] = std::move(hook);
  return id;
}

void removeExitHook(int id) { hooks().byId.erase(id); }

void runExitHooks() noexcept {
  auto& h = hooks();
  if (h.running) return;  // a hook that fails must not start the chain again
  h.running = true;
  // Last registered first: the terminal (registered early) is restored last,
  // after the tables have written what they hold.
  auto copy = h.byId;
  // The loop walks a copy, so a hook that adds or removes hooks does not disturb it. An exception
  // from one hook is swallowed so that the later hooks still run.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    try {
      it->second();
    } catch (...) {
    }
  }
  h.byId.clear();
  h.running = false;
}

namespace {
QuitMessage& quitMessage() {
  static QuitMessage m;
  return m;
}
}  // namespace

void setQuitMessage(QuitMessage message) { quitMessage() = std::move(message); }

void quitWithError(const RtError& e, const std::vector<std::string>& callChain) {
  runExitHooks();
  std::string own;
  try {
    if (quitMessage()) own = quitMessage()(e);
  } catch (...) {
  }
  if (!own.empty()) {
    // A program's own text is escaped too, with its new lines kept, and always ends in one new
    // line.
    own = shownMessage(own);
    if (own.back() != '\n') own += '\n';
    std::fwrite(own.data(), 1, own.size(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::string msg = "Error: " + e.description;
  if (!e.operation.empty()) msg += "\nOperation: " + e.operation;
  if (!e.subject.empty()) msg += "\nFile or alias: " + e.subject;
  // The chain recorded on the error wins over the one passed in; each entry becomes its own line.
  for (const auto& r : e.callChain.empty() ? callChain : e.callChain) msg += "\nCalled from " + r;
  msg = shownMessage(msg) + "\n";
  std::fwrite(msg.data(), 1, msg.size(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

ErrorChoice QuitErrorHandler::decide(const RtError& e) {
  quitWithError(e, chain_ ? chain_() : std::vector<std::string>{});
}

}  // namespace pos
