#pragma once
// Builds a program's runtime: real files, the steady clock, the table engine,
// every routine registered by name, and either the real terminal (screen,
// keyboard, alert box for errors) or a headless console (the screen model is
// kept but not shown, no keys ever arrive, errors quit to standard error).
#include <memory>

#include "platform/runtime/context.h"

namespace pos {

enum class AppMode { Terminal, Headless };

struct AppRuntime {
  virtual ~AppRuntime() = default;
  Context ctx;
  // Draws the screen model into the terminal now (no-op when headless).
  virtual void present() {}
  // Leaves the terminal as it was found (also done by the destructor).
  virtual void shutdown() {}
};

std::unique_ptr<AppRuntime> makeAppRuntime(AppMode mode);

// Makes bound keys run their routine through ctx.routines with the hot-key
// arguments (calling routine, line 0, variable being read), on top of the
// waiting routine: the cursor's place and shape are put back afterwards.
void installHotKeyDispatcher(Context& ctx);

// Registers every public routine of the toolkit.
void registerAllRoutines(Registry& r);

// Whether the terminal named by TERM can take the 25x80 screen: cursor
// addressing, which a "dumb" terminal, or none named, does not have.
bool terminalCanAddress();

}  // namespace pos
