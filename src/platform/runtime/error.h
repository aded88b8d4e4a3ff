#pragma once
// One error model for the whole program. Expected outcomes (true/false, the
// network-error flag) are return values; everything else is an RtError,
// raised where it happens and decided in one place by the ErrorHandler.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <posconsole/error.h>

namespace pos {

// The toolkit's one exception type, under the name the code inside knows.
using RtError = Error;

// Writes the error and the chain of calling routines (the one the error noted
// on its way out, else `callChain`) to standard error, runs the exit hooks
// (terminal restore, pending table writes) and exits with 1.
[[noreturn]] void quitWithError(const RtError& e, const std::vector<std::string>& callChain);

// A program that can say an error in its own words (one line with the
// remedy) gives the text here; an empty result keeps the standard lines.
using QuitMessage = std::function<std::string(const RtError&)>;
void setQuitMessage(QuitMessage message);

class QuitErrorHandler : public ErrorHandler {
 public:
  explicit QuitErrorHandler(std::function<std::vector<std::string>()> chain = {})
      : chain_(std::move(chain)) {}
  ErrorChoice decide(const RtError& e) override;

 private:
  std::function<std::vector<std::string>()> chain_;
};

// Hands every error back to the caller: thrown on, nothing shown.
class ThrowErrorHandler : public ErrorHandler {
 public:
  ErrorChoice decide(const RtError& e) override { throw e; }
};

// Hooks run on every way out of the program (normal end, quit, fatal signal),
// last registered first. The table layer writes pending changes here and the
// terminal restores itself here.
int addExitHook(std::function<void()> hook);
void removeExitHook(int id);
void runExitHooks() noexcept;

// Runs op; an RtError from it goes to the handler, which may retry it or take
// the default. Quit leaves through the handler.
template <class Op, class Dflt>
auto guarded(ErrorHandler& h, Op op, Dflt dflt) -> decltype(op()) {
  for (;;) {
    try {
      return op();
    } catch (const RtError& e) {
      switch (h.decide(e)) {
        case ErrorChoice::Retry: continue;
        case ErrorChoice::Default: return dflt();
        case ErrorChoice::Quit: throw;
      }
    }
  }
}

}  // namespace pos
