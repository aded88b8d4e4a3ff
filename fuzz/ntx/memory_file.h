/*
 * Wraps one string that this file owns, so its writes are seen by nothing outside it. Reads stop
 * at the end, writes and truncate grow it with zero bytes, and every lock call succeeds with no
 * conflict.
 */
#pragma once
// A File held in memory, for fuzzing without touching the disk. Locks always
// succeed: there is only ever one user.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/file_system.h"

namespace pos::fuzz {

class MemoryFile : public File {
 public:
  // The bytes are moved in; the path defaults to "fuzz.ntx".
  explicit MemoryFile(std::string bytes, std::string path = "fuzz.ntx")
      : bytes_(std::move(bytes)), path_(std::move(path)) {}

  size_t readAt(uint64_t offset, void* buf, size_t n) override {
    if (offset >= bytes_.size()) return 0;
    // Short read at the end: with 10 bytes, offset 7 and n 8 copy 3.
    size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(buf, bytes_.data() + offset, got);
    return got;
  }
  void writeAt(uint64_t offset, const void* buf, size_t n) override {
    // A write past the end zero-fills the gap first.
    if (offset + n > bytes_.size()) bytes_.resize(offset + n, '\0');
    std::memcpy(bytes_.data() + offset, buf, n);
  }
  uint64_t size() override { return bytes_.size(); }
  void truncate(uint64_t size) override { bytes_.resize(size, '\0'); }
  void sync() override {}
  bool tryLock(uint64_t, uint64_t, LockKind) override { return true; }
  void lockWait(uint64_t, uint64_t, LockKind) override {}
  void unlock(uint64_t, uint64_t) override {}
  bool conflicts(uint64_t, uint64_t, LockKind) override { return false; }
  const std::string& path() const override { return path_; }

 private:
  std::string bytes_;
  std::string path_;
};

}  // namespace pos::fuzz
