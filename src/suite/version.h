#pragma once
// The suite's version, from the project() line of the top CMakeLists.txt.
#ifndef POS_VERSION
#define POS_VERSION "unknown"
#endif

namespace pos {
inline constexpr char kVersion[] = POS_VERSION;
}  // namespace pos
