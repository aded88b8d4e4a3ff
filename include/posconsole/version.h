#pragma once
/// @file
/// The toolkit's version: the macros are the headers' version, version()
/// the library's that the program runs with. The build reads its version
/// from the three numbers here.
#define POSCONSOLE_VERSION_MAJOR 1
#define POSCONSOLE_VERSION_MINOR 2
#define POSCONSOLE_VERSION_PATCH 0

#define POSCONSOLE_VERSION_STRINGIFY_(x) #x
#define POSCONSOLE_VERSION_STRINGIFY(x) POSCONSOLE_VERSION_STRINGIFY_(x)
/// "1.2.0"
#define POSCONSOLE_VERSION                                                         \
  POSCONSOLE_VERSION_STRINGIFY(POSCONSOLE_VERSION_MAJOR)                           \
  "." POSCONSOLE_VERSION_STRINGIFY(POSCONSOLE_VERSION_MINOR) "." POSCONSOLE_VERSION_STRINGIFY( \
      POSCONSOLE_VERSION_PATCH)

namespace pos {
/// The version of the library linked in, "MAJOR.MINOR.PATCH".
const char* version();
inline constexpr char kVersion[] = POSCONSOLE_VERSION;
}  // namespace pos
