#pragma once
// The general error handler of the console: an alert box in the middle of
// the screen with the error's description (and what was being done, on
// what), and the choices "Quit", "Retry" and "Default" (Retry and Default
// only when the error allows them). Left and Right move between the choices,
// Enter or a choice's first letter (either case) takes it.
//
// Leaves the screen, colour and cursor as they were. Quit writes the error
// and the call chain to standard error and ends the program through
// quitWithError, which restores the terminal on the way out.
#include <functional>
#include <string>
#include <vector>

#include "platform/keys/keyboard.h"
#include "platform/runtime/error.h"
#include "platform/screen/screen.h"

namespace pos {

class AlertErrorHandler : public ErrorHandler {
 public:
  AlertErrorHandler(Screen& screen, Keyboard& keys,
                    std::function<std::vector<std::string>()> callChain,
                    std::function<void()> present);

  ErrorChoice decide(const RtError& e) override;

 private:
  struct Layout;
  ErrorChoice ask(const Layout& layout);
  void draw(const Layout& layout, size_t selected);

  Screen& screen_;
  Keyboard& keys_;
  std::function<std::vector<std::string>()> callChain_;
  std::function<void()> present_;
};

}  // namespace pos
