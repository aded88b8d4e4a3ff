#pragma once
// Everything a routine may reach: program-wide state and the seams. Tests
// build one over fakes (virtual clock, scripted keys, headless screen,
// recording tone sink, temp folders).
#include <functional>
#include <string>

#include <posconsole/error.h>
#include <posconsole/settings.h>
#include <posconsole/variables.h>

namespace pos {

class Clock;
class Display;
class Keyboard;
class Registry;
class Screen;
class ToneSink;
class Workspace;
class FileSystem;
class PrinterChannel;

struct Context {
  Settings settings;
  Variables vars;
  Clock* clock = nullptr;
  Keyboard* keys = nullptr;
  ErrorHandler* errors = nullptr;
  Registry* routines = nullptr;
  Screen* screen = nullptr;
  Display* display = nullptr;  // where the screen is shown; null when headless
  ToneSink* tone = nullptr;
  Workspace* tables = nullptr;
  FileSystem* fs = nullptr;
  PrinterChannel* printer = nullptr;  // program-wide: its counters outlive an open
  // Told after each wait of the retrying table routines (NET_USE, REC_LOCK,
  // FIL_LOCK, ADD_REC): what they wait for ("record 7 of MASTPOS.dbf") and
  // the seconds so far; once more with an empty text when the wait ends.
  // Unset, the waits show nothing.
  std::function<void(const std::string& what, double seconds)> onLockWait;
};

}  // namespace pos
