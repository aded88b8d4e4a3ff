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
  TerminalRuntime()
      : term_(1),
        keys_(TerminalKeySource::Options{0, 35, term_.wakeFd(), [this] { term_.serviceSignals(); },
                                         {}}) {
    ctx.settings.colorDisplay = terminalHasColor();
    ctx.display = &paced_;
    initKeys(keys_);
    keyboard->setBeforeWait([this] { presentNow(ctx); });
    alert_ = std::make_unique<AlertErrorHandler>(
        screen, *keyboard, [this] { return ctx.vars.callChain(); }, [this] { present(); });
    initTables(*alert_);
  }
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
  AnsiTerminal term_;
  TerminalDisplay display_{term_};
  PacedDisplay paced_{display_, screen, clock};  // the screen shown while the program works
  TerminalKeySource keys_;
  std::unique_ptr<AlertErrorHandler> alert_;
};

}  // namespace

std::unique_ptr<AppRuntime> makeTerminalRuntime() { return std::make_unique<TerminalRuntime>(); }

}  // namespace pos
