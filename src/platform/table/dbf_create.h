#pragma once
// Creating an empty DBF table (version 0x03, no memo) with given fields.
#include <string>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/table/workspace.h"

namespace pos {

// Writes header, field descriptors, 0x0D and the end-of-file byte, replacing
// any file at `path`. Field names are stored upper case (10 bytes at most);
// character fields over 255 bytes keep the high byte of the length in the
// decimals byte. Bad field lists are RtErrors.
void createTable(FileSystem& fs, const std::string& path, const std::vector<FieldInfo>& fields);

}  // namespace pos
