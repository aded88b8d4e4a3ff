/*
 * The runtime for a real terminal: screen output goes through a paced display to the ANSI
 * terminal, keys come from the terminal key source, and the chosen error policy becomes an alert
 * box, a quit or an exception. Before each key wait the screen is presented, so what the program
 * drew is visible when it asks for a key. On shutdown or destruction the tables are closed first
 * and the terminal restored last.
 */
#include "suite/terminal_runtime.h"

#include "platform/keys/terminal_key_source.h"
#include "platform/screen/alert_error_handler.h"
#include "platform/screen/ansi_terminal.h"
#include "platform/screen/display.h"
#include "platform/screen/presentation.h"
#include "platform/screen/terminal_colors.h"

namespace pos {

namespace {

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(AnsiTerminal& term) : term_(term) {}
  void present(const Screen& screen) override { term_.present(screen); }
  void bell() override { term_.bell(); }

 private:
  AnsiTerminal& term_;
};

class TerminalRuntime : public BaseRuntime {
 public:
  TerminalRuntime(ErrorPolicy errors, bool quitSignals)
      : term_(1, quitSignals),
        keys_(TerminalKeySource::Options{0, 35, term_.wakeFd(), [this] { term_.serviceSignals(); },
                                         {}}) {
    ctx.settings.colorDisplay = terminalHasColor();
    ctx.display = &paced_;
    initKeys(keys_);
    // Without this, output drawn since the last present could stay unseen while the program waits
    // for a key.
    keyboard->setBeforeWait([this] { presentNow(ctx); });
    // The alert handler draws on the screen and reads the keyboard, so it can only be made after
    // initKeys.
    if (errors == ErrorPolicy::Alert)
      handler_ = std::make_unique<AlertErrorHandler>(
          screen, *keyboard, [this] { return ctx.vars.callChain(); }, [this] { present(); });
    else if (errors == ErrorPolicy::Quit)
      handler_ = std::make_unique<QuitErrorHandler>([this] { return ctx.vars.callChain(); });
    else
      handler_ = std::make_unique<ThrowErrorHandler>();
    initTables(*handler_);
  }
  // Table writes come before the terminal is restored; term_, declared first, is destroyed after
  // the members built on it.
  ~TerminalRuntime() override {
    closeTables();
    term_.restore();
  }

  void present() override { presentNow(ctx); }
  void shutdown() override {
    closeTables();
    term_.restore();
  }

 private:
  // Declared first: display_, paced_ and keys_ are initialized from it, keys_ through its wake
  // descriptor.
  AnsiTerminal term_;
  TerminalDisplay display_{term_};
  PacedDisplay paced_{display_, screen, clock};  // the screen shown while the program works
  TerminalKeySource keys_;
  std::unique_ptr<ErrorHandler> handler_;
};

}  // namespace

std::unique_ptr<AppRuntime> makeTerminalRuntime(ErrorPolicy errors, bool quitSignals) {
  return std::make_unique<TerminalRuntime>(errors, quitSignals);
}

}  // namespace pos
