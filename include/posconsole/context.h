#pragma once
/// @file
/// Everything a routine may reach: program-wide state and the seams. Tests
/// build one over fakes (virtual clock, scripted keys, headless screen,
/// recording tone sink, temp folders).
#include <cstdint>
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

/// What a retrying table routine waits for, told to Context::onLockWait.
struct LockWait {
  std::string file;     ///< the table's file, "MASTPOS.dbf"
  uint32_t recno = 0;   ///< the record waited for; 0: the table itself
  bool append = false;  ///< a new record is waited for (ADD_REC)
  double seconds = 0;   ///< waited so far
  bool ended = false;   ///< the wait is over, had or given up
};

/// A program's state and seams, handed to every routine. makeAppRuntime()
/// fills it in; the pointers are not owned and stay null where a program
/// goes without. Display, ToneSink, Workspace and FileSystem have no
/// public header: a program passes them on but does not use them itself.
struct Context {
  Settings settings;  ///< the program-wide settings
  Variables vars;     ///< the variables, public and of each routine's frame
  Clock* clock = nullptr;          ///< the time, for waits and today's date
  Keyboard* keys = nullptr;        ///< every key read comes through here
  ErrorHandler* errors = nullptr;  ///< decides about errors nobody caught (AppOptions::errors)
  Registry* routines = nullptr;    ///< the routines callable by name
  Screen* screen = nullptr;        ///< the 25x80 screen model the routines draw on
  Display* display = nullptr;  ///< where the screen is shown; null when headless
  ToneSink* tone = nullptr;    ///< where tones go
  Workspace* tables = nullptr;  ///< the work areas and their open tables
  FileSystem* fs = nullptr;     ///< the files, real or a test's
  PrinterChannel* printer = nullptr;  ///< program-wide: its counters outlive an open
  /// Told after each wait of the retrying table routines (NET_USE,
  /// REC_LOCK, FIL_LOCK, ADD_REC), and once more with `ended` set when the
  /// wait is over. Unset, the waits show nothing.
  std::function<void(const LockWait& wait)> onLockWait;
};

}  // namespace pos
