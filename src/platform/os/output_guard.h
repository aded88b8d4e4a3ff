#pragma once
// Output that may never replace a shop's file. A printer file or a WAV is
// opened here: never over a table or an index (by name or by its first
// bytes), never over a file this program has open, never created through a
// symbolic link. Devices, FIFOs, new files and other ordinary files are
// written as before. The index rebuild asks the same questions of the file
// it replaces.
#include <cstddef>
#include <string>
#include <string_view>

namespace pos {

enum class StoredKind { Other, Table, Index };

// What a file's first bytes make it: an index (signature, key and item
// sizes that fit one another), a table (a version or mark byte starting at
// least a table header's fixed 32 bytes), or other.
StoredKind storedKindOf(const unsigned char* head, size_t n);
// What a name promises: Table for *.dbf, Index for *.ntx (any letter case).
StoredKind storedKindOfName(std::string_view name);

struct OutputFile {
  int fd = -1;           // open for writing, emptied when a regular file
  std::string why;       // why not, when fd is -1: "it is a table (...)"
  bool refused = false;  // the file must not be written: retrying cannot help
  bool created = false;  // a new file was made
};

// Opens `path` (as given, relative to the current folder) for output that
// replaces its content. A quit signal while the open blocks (a FIFO without
// a reader) ends the program as at any interrupt point.
OutputFile openOutputFile(const std::string& path);

// Why a file written beside `path` and renamed onto it must not be: "" when
// it may. A table or an index (by name or first bytes) is never replaced; a
// link at the name is replaced itself, never what it points at.
std::string replaceRefusal(const std::string& path);

// A file output must not replace although it is neither table nor index (a
// program's settings file): refused wherever its name stands in a path, in
// any letter case, and under any other name of the same file in `folder`.
void refuseOutputOver(const std::string& fileName, const std::string& what,
                      const std::string& folder = ".");

}  // namespace pos
