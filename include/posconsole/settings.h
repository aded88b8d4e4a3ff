#pragma once
// The program-wide settings that routines change and read.
#include <string>

namespace pos {

enum class OpenMode { Shared, Exclusive };

struct Settings {
  OpenMode defaultOpenMode = OpenMode::Exclusive;  // the batch job sets Shared
  std::string dateFormat = "mm/dd/yy";             // the toolkit's callers set dd/mm/yyyy
  bool consoleOutput = true;                        // line-mode output on/off
  bool colorDisplay = true;                         // answered by the terminal at start-up
  bool softSeek = false;
  // Every table opened without write access: a shop this user may only read.
  bool readOnlyTables = false;
};

}  // namespace pos
