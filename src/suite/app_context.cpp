#include "suite/app_context.h"

#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/tone/tone.h"
#include "suite/terminal_runtime.h"

namespace pos {

namespace {

// No keyboard: timed waits run their time, a wait without limit cannot end.
class NoKeys : public KeySource {
 public:
  explicit NoKeys(Clock& c) : clock_(c) {}
  std::optional<int> read(int64_t timeoutUs) override {
    if (timeoutUs < 0)
      throw RtError("A key is needed, but this run has no keyboard", "wait for a key");
    clock_.sleepUs(timeoutUs);
    return std::nullopt;
  }
  bool canDeliver() const override { return false; }

 private:
  Clock& clock_;
};

}  // namespace

void installHotKeyDispatcher(Context& ctx) {
  ctx.keys->setDispatcher([&ctx](const std::string& routine, int) {
    auto chain = ctx.vars.callChain();
    const std::string reading = ctx.keys->reading();
    Screen& s = *ctx.screen;
    const int row = s.row(), col = s.col(), shape = s.cursorShape();
    ctx.routines->call(ctx, routine, {Value(chain.empty() ? std::string() : chain.front()),
                                      Value(0), Value(reading)});
    s.setCursor(row, col);
    s.setCursorShape(shape);
    ctx.keys->setReading(reading);
  });
}

BaseRuntime::BaseRuntime() : screen(ctx.settings) {
  ctx.clock = &clock;
  ctx.fs = &realFileSystem();
  ctx.routines = &registry;
  ctx.screen = &screen;
  ctx.printer = &printer;
  registerAllRoutines(registry);
}

void BaseRuntime::initKeys(KeySource& source) {
  keyboard = std::make_unique<Keyboard>(source, clock);
  tone = makeSystemToneSink(clock);
  ctx.keys = keyboard.get();
  ctx.tone = tone.get();
  installHotKeyDispatcher(ctx);
}

void BaseRuntime::initTables(ErrorHandler& errors) {
  workspace = std::make_unique<Workspace>(*ctx.fs, ctx.settings, errors, clock);
  ctx.errors = &errors;
  ctx.tables = workspace.get();
}

void BaseRuntime::closeTables() {
  if (workspace) workspace->closeAll();
  ctx.tables = nullptr;
  workspace.reset();
}

namespace {

class HeadlessRuntime : public BaseRuntime {
 public:
  // Quit signals end the run at the next interrupt point (interrupt.h), with
  // pending table writes done, instead of wherever they fall.
  HeadlessRuntime()
      : keys_(clock), errors_([this] { return ctx.vars.callChain(); }) {
    catchQuitSignals();
    initKeys(keys_);
    initTables(errors_);
  }
  ~HeadlessRuntime() override {
    closeTables();
    releaseQuitSignals();
  }

 private:
  NoKeys keys_;
  QuitErrorHandler errors_;
};

}  // namespace

std::unique_ptr<AppRuntime> makeAppRuntime(AppMode mode) {
  if (mode == AppMode::Terminal) return makeTerminalRuntime();
  return std::make_unique<HeadlessRuntime>();
}

}  // namespace pos
