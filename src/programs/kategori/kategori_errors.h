#pragma once
// The errors that end kategori, said in one line with the folder and what
// to do, for standard error once the terminal is given back.
#include <string>

#include "platform/runtime/error.h"

namespace pos {

// `folder`: where the job looked for its tables; `writes`: the job opens its
// tables for writing (false for --dry-run).
std::string kategoriErrorLine(const RtError& e, const std::string& folder, bool writes);

// The line for a table another program holds exclusively: the job's own
// message and which file it is.
std::string kategoriInUseLine(const std::string& message, const std::string& file);

}  // namespace pos
