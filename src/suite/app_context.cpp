/*
 * Builds the runtime a program runs in: BaseRuntime wires the clock, file system, registry, screen
 * and printer into the shared context and registers every routine, then a derived runtime adds
 * keys and the table engine. The headless runtime has no keyboard, so only timed waits can end,
 * and its table errors either throw or quit. makeAppRuntime picks the terminal or headless variant
 * and, given a shop folder, moves the process into it and opens the shop tables. On a failed open,
 * the tables already opened are closed before the error goes on.
 */
#include "suite/app_context.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/tone/tone.h"
#include "shop/shop_tables.h"
#include "suite/terminal_runtime.h"

namespace pos {

namespace {

// No keyboard: timed waits run their time, a wait without limit cannot end.
class NoKeys : public KeySource {
 public:
  explicit NoKeys(Clock& c) : clock_(c) {}
  // A negative timeout is a wait without limit, which cannot end here, so it fails with NoKey; any
  // other wait sleeps its full time on the clock and returns no key.
  std::optional<int> read(int64_t timeoutUs) override {
    if (timeoutUs < 0)
      throw RtError("A key is needed, but this run has no keyboard", "wait for a key")
          .as(ErrorKind::NoKey);
    clock_.sleepUs(timeoutUs);
    return std::nullopt;
  }
  bool canDeliver() const override { return false; }

 private:
  Clock& clock_;
};

}  // namespace

void installHotKeyDispatcher(Context& ctx) {
  // A hot key runs its routine with the first entry of the call chain, 0 and the text being read.
  // The cursor position, cursor shape and reading text are restored afterwards, so the interrupted
  // input goes on as it was.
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

// The screen is built from ctx.settings, which already exists because ctx belongs to the
// AppRuntime base, constructed before any member here.
BaseRuntime::BaseRuntime() : screen(ctx.settings) {
  ctx.clock = &clock;
  ctx.fs = &realFileSystem();
  ctx.routines = &registry;
  ctx.screen = &screen;
  ctx.printer = &printer;
  registerAllRoutines(registry);
  // The window routines count their layers here.
  ctx.vars.declarePublic("NO_LYR", 0);
}

Result<Value> AppRuntime::call(std::string_view routine, const Args& args) {
  return ctx.routines->tryCall(ctx, routine, args);
}

// ctx.keys must be set before the dispatcher is installed, since installHotKeyDispatcher reaches
// the keyboard through it.
void BaseRuntime::initKeys(KeySource& source) {
  keyboard = std::make_unique<Keyboard>(source, clock);
  tone = makeSystemToneSink(clock);
  ctx.keys = keyboard.get();
  ctx.tone = tone.get();
  installHotKeyDispatcher(ctx);
}

// The handler is held by reference, so it must outlive the workspace; derived runtimes call
// closeTables before their handler goes.
void BaseRuntime::initTables(ErrorHandler& errors) {
  workspace = std::make_unique<Workspace>(*ctx.fs, ctx.settings, errors, clock);
  ctx.errors = &errors;
  ctx.tables = workspace.get();
}

// Can be called twice, as shutdown and then the destructor do: the second call finds no workspace.
void BaseRuntime::closeTables() {
  if (workspace) workspace->closeAll();
  ctx.tables = nullptr;
  workspace.reset();
}

namespace {

class HeadlessRuntime : public BaseRuntime {
 public:
  // Quit signals, when asked for, end the run at the next interrupt point
  // (interrupt.h), with pending table writes done, instead of wherever they fall.
  HeadlessRuntime(ErrorPolicy policy, bool signals)
      : signals_(signals), keys_(clock), quit_([this] { return ctx.vars.callChain(); }) {
    if (signals_) catchQuitSignals();
    initKeys(keys_);
    // Every policy other than Throw, Alert included, quits on a table error in this runtime.
    initTables(policy == ErrorPolicy::Throw ? static_cast<ErrorHandler&>(throw_) : quit_);
  }
  // Tables are written and closed here, while keys_ and quit_, which the workspace may still use,
  // exist.
  ~HeadlessRuntime() override {
    closeTables();
    if (signals_) releaseQuitSignals();
  }
  void shutdown() override { closeTables(); }

 private:
  bool signals_;
  NoKeys keys_;
  QuitErrorHandler quit_;
  ThrowErrorHandler throw_;
};

void openShopFolder(AppRuntime& rt, const std::string& folder) {
  // The process's working directory changes, so the shop tables are then opened relative to the
  // folder.
  if (::chdir(folder.c_str()) != 0)
    throw RtError("Cannot enter the shop folder: " + std::string(std::strerror(errno)), "open shop",
                  folder).as(ErrorKind::MissingTable);
  std::string why;
  try {
    openShopTables(rt.ctx, why);
  } catch (const RtError&) {
    rt.ctx.tables->closeAll();
    throw;
  }
  // A non-empty reason is a refusal without an exception; the tables opened so far are closed
  // before it is reported as TableInUse.
  if (!why.empty()) {
    rt.ctx.tables->closeAll();
    throw RtError(why, "open shop", folder).as(ErrorKind::TableInUse);
  }
}

}  // namespace

std::unique_ptr<AppRuntime> makeAppRuntime(const AppOptions& o) {
  std::unique_ptr<AppRuntime> rt;
  if (o.mode == AppMode::Terminal)
    rt = makeTerminalRuntime(o.errors, o.signalHandlers);
  else
    rt = std::make_unique<HeadlessRuntime>(o.errors, o.signalHandlers);
  // An empty folder leaves the runtime without any shop tables open.
  if (!o.shopFolder.empty()) openShopFolder(*rt, o.shopFolder);
  return rt;
}

std::unique_ptr<AppRuntime> makeAppRuntime(AppMode mode) {
  AppOptions o;
  o.mode = mode;
  // Terminal runs get alert boxes; other modes quit on a table error. Both catch quit signals.
  o.errors = mode == AppMode::Terminal ? ErrorPolicy::Alert : ErrorPolicy::Quit;
  o.signalHandlers = true;
  return makeAppRuntime(o);
}

}  // namespace pos
