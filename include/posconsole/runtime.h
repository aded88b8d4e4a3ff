#pragma once
/// @file
/// A program's runtime: real files, the steady clock, the table engine,
/// every routine registered by name, and either the real terminal (screen,
/// keyboard) or a headless console (the screen model is kept but not shown,
/// no keys arrive but those put into the buffer).
///
///     pos::AppOptions o;                 // headless, errors thrown to the caller
///     o.shopFolder = "/srv/shop";        // its tables open in their work areas
///     auto rt = pos::makeAppRuntime(o);  // throws pos::Error when the shop cannot open
///     pos::Result<pos::Value> r = rt->call("MESS", {pos::Value("Halo")});
#include <memory>
#include <string>
#include <string_view>

#include <posconsole/context.h>
#include <posconsole/routines.h>

namespace pos {

/// Where a program's screen and keys are:
/// - `Terminal`: the real terminal, the screen shown before every wait for
///   a key;
/// - `Headless`: the screen model only, no keys but those put into the buffer.
enum class AppMode { Terminal, Headless };

/// Who decides about an error the program did not catch itself.
enum class ErrorPolicy {
  Throw,  ///< thrown to the caller as pos::Error; nothing is shown, the process goes on
  Alert,  ///< the suite's alert box (Quit, Retry, Default); headless: as Quit
  Quit,   ///< the error on standard error and the process ends with status 1
};

/// What makeAppRuntime() sets up; the defaults suit a program of its own.
struct AppOptions {
  AppMode mode = AppMode::Headless;         ///< headless unless asked
  ErrorPolicy errors = ErrorPolicy::Throw;  ///< who decides about uncaught errors
  /// Catch SIGTERM, SIGHUP and SIGINT: the runtime then ends the process at
  /// its next interrupt point with 128 + the signal, tables written and the
  /// terminal given back. Off, the program's own handlers stay.
  bool signalHandlers = false;
  /// When set, the working folder becomes this shop folder and its tables
  /// are opened shared in the work areas the routines expect.
  std::string shopFolder;
};

/// A running program's toolkit: its Context and the parts behind it.
struct AppRuntime {
  /// The runtimes makeAppRuntime() makes close their tables (the changes
  /// written) and give the terminal back as they end.
  virtual ~AppRuntime() = default;
  Context ctx;  ///< what the routines reach, set up for the mode
  /// Draws the screen model into the terminal now (no-op when headless).
  virtual void present() {}
  /// Leaves the terminal as it was found (also done by the destructor) and
  /// closes the tables, their changes written.
  virtual void shutdown() {}
  /// Calls a routine by name; any failure comes back as the Status.
  Result<Value> call(std::string_view routine, const Args& args = {});
};

/// The runtime `options` ask for, the public variable NO_LYR declared.
/// Throws pos::Error when the shop folder cannot be opened.
std::unique_ptr<AppRuntime> makeAppRuntime(const AppOptions& options);
/// The suite's own programs: the alert box in the terminal, errors ending
/// the process headless, quit signals caught.
std::unique_ptr<AppRuntime> makeAppRuntime(AppMode mode);

/// Makes bound keys run their routine through ctx.routines with the hot-key
/// arguments (calling routine, line 0, variable being read), on top of the
/// waiting routine: the cursor's place and shape are put back afterwards.
void installHotKeyDispatcher(Context& ctx);

/// Registers every public routine of the toolkit.
void registerAllRoutines(Registry& r);

}  // namespace pos
