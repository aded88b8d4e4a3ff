#pragma once
/// @file
/// The toolkit's version: the macros are the headers' version, version()
/// the library's that the program runs with. The build reads its version
/// from the three numbers here.

/// The major version: a new one may break programs built on an older one.
#define POSCONSOLE_VERSION_MAJOR 1
/// The minor version: grows with additions that older programs build with.
#define POSCONSOLE_VERSION_MINOR 2
/// The patch version: grows with fixes only.
#define POSCONSOLE_VERSION_PATCH 0

/// Helper of POSCONSOLE_VERSION_STRINGIFY: `x` as a string literal.
#define POSCONSOLE_VERSION_STRINGIFY_(x) #x
/// `x` expanded, then made a string literal.
#define POSCONSOLE_VERSION_STRINGIFY(x) POSCONSOLE_VERSION_STRINGIFY_(x)
/// The headers' version as a string literal "MAJOR.MINOR.PATCH", such as "1.2.0".
#define POSCONSOLE_VERSION                                                         \
  POSCONSOLE_VERSION_STRINGIFY(POSCONSOLE_VERSION_MAJOR)                           \
  "." POSCONSOLE_VERSION_STRINGIFY(POSCONSOLE_VERSION_MINOR) "." POSCONSOLE_VERSION_STRINGIFY( \
      POSCONSOLE_VERSION_PATCH)

namespace pos {
/// The version of the library linked in, "MAJOR.MINOR.PATCH".
const char* version();
/// The headers' version, POSCONSOLE_VERSION, for a check against version().
inline constexpr char kVersion[] = POSCONSOLE_VERSION;
}  // namespace pos
