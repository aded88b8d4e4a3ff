#pragma once
/// @file
/// The program-wide settings that routines change and read.
#include <string>

namespace pos {

/// How a table is opened when its opener does not say:
/// - `Shared`: other programs may open it too;
/// - `Exclusive`: this program alone.
enum class OpenMode { Shared, Exclusive };

/// The program-wide settings, one per Context.
struct Settings {
  /// How tables open when the opener does not say; the batch job sets Shared.
  OpenMode defaultOpenMode = OpenMode::Exclusive;
  /// The picture dates are shown and read in (formatDate());
  /// the toolkit's callers set dd/mm/yyyy.
  std::string dateFormat = "mm/dd/yy";
  bool consoleOutput = true;  ///< line-mode output on/off (Screen::lineOut())
  bool colorDisplay = true;   ///< a colour display; answered by the terminal at start-up
  bool softSeek = false;      ///< the soft-seek switch; no seek of the toolkit acts on it
  /// Every table opened without write access: a shop this user may only read.
  bool readOnlyTables = false;
};

}  // namespace pos
