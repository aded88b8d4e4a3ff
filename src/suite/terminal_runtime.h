#pragma once
// The runtime pieces every program shares, and the real-terminal variant.
#include <memory>

#include "suite/app_context.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/printer/printer_channel.h"
#include "platform/runtime/routines.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/tone/tone.h"

namespace pos {

struct BaseRuntime : AppRuntime {
  BaseRuntime();
  // The keyboard over a key source, and the tone.
  void initKeys(KeySource& source);
  // The table engine, whose errors go to `errors`.
  void initTables(ErrorHandler& errors);
  // Writes and closes every table; derived runtimes call it before their
  // key source and error handler go away.
  void closeTables();

  SteadyClock clock;
  Registry registry;
  Screen screen;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<ToneSink> tone;
  std::unique_ptr<Workspace> workspace;
  PrinterChannel printer;
};

std::unique_ptr<AppRuntime> makeTerminalRuntime(ErrorPolicy errors, bool quitSignals);

}  // namespace pos
