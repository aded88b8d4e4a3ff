#pragma once
// The files this program has open through the file seam, known by device and
// inode, so that output (a printer file, a WAV) never lands on one of them
// whatever name it is given.
#include <cstdint>

namespace pos {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator<(const FileIdentity& a, const FileIdentity& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// Counted: a file opened twice stays known until both are closed.
void noteOpenFile(FileIdentity id);
void forgetOpenFile(FileIdentity id);
bool isOpenFile(FileIdentity id);

}  // namespace pos
