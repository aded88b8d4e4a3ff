/*
 * Holds each file as a string shared between the map in MemoryFileSystem and every MemoryFile
 * opened on it, so a write through one open file is seen by later opens and by the map itself.
 * Files are found by exact path, with resolve() as the only case-blind lookup. Every lock is
 * granted at once and never conflicts. A write or reservation whose end passes 64 MiB throws an
 * RtError reporting a full disk instead of growing the string.
 */
#pragma once
// Files held in memory for fuzzing: no disk, every lock granted, and a disk
// that is full past 64 MiB, as a real one might be.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/os/file_system.h"
#include "platform/runtime/error.h"

namespace pos::fuzz {

class MemoryFile : public File {
 public:
  // Keeps the same shared buffer as the map entry; the path is only used in error messages and
  // path().
  MemoryFile(std::string path, std::shared_ptr<std::string> data)
      : path_(std::move(path)), data_(std::move(data)) {}
  // Reads stop short at the end: with 10 bytes, offset 8 and n 4 give 2 bytes, and any offset at
  // or past 10 gives 0.
  size_t readAt(uint64_t offset, void* buf, size_t n) override {
    if (offset >= data_->size()) return 0;
    size_t got = std::min<uint64_t>(n, data_->size() - offset);
    std::memcpy(buf, data_->data() + offset, got);
    return got;
  }
  void writeAt(uint64_t offset, const void* buf, size_t n) override {
    // The limit is on the end of the write: 64u << 20 is 67,108,864 bytes, so a write ending
    // exactly there still succeeds.
    if (offset + n > (64u << 20))
      throw RtError("Write error on " + path_ + ": disk full", "write", path_, true);
    // A write past the end fills the gap with zero bytes before copying.
    if (data_->size() < offset + n) data_->resize(offset + n, '\0');
    std::memcpy(data_->data() + offset, buf, n);
  }
  uint64_t size() override { return data_->size(); }
  // std::string::resize also grows, filling with zero bytes.
  void truncate(uint64_t size) override { data_->resize(size); }
  // Only checks the limit; no memory is set aside.
  void reserve(uint64_t size) override {
    if (size > (64u << 20))
      throw RtError("Cannot make room for " + path_ + ": disk full", "write", path_, true);
  }
  void sync() override {}
  bool tryLock(uint64_t, uint64_t, LockKind) override { return true; }
  void lockWait(uint64_t, uint64_t, LockKind) override {}
  void unlock(uint64_t, uint64_t) override {}
  bool conflicts(uint64_t, uint64_t, LockKind) override { return false; }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  std::shared_ptr<std::string> data_;
};

class MemoryFileSystem : public FileSystem {
 public:
  // Keyed by exact path; a fuzz target fills it directly before opening the table.
  std::map<std::string, std::shared_ptr<std::string>> files;

  // The access mode is ignored; a missing path yields nullptr and "not found" when a reason is
  // asked for.
  std::unique_ptr<File> open(const std::string& path, OpenAccess, std::string* why) override {
    auto it = files.find(path);
    if (it == files.end()) {
      if (why) *why = "not found";
      return nullptr;
    }
    return std::make_unique<MemoryFile>(path, it->second);
  }
  std::unique_ptr<File> openOrCreate(const std::string& path, std::string*) override {
    // operator[] inserts an empty pointer for a new path, which the next line replaces with an
    // empty string; an existing file keeps its bytes.
    auto& data = files[path];
    if (!data) data = std::make_shared<std::string>();
    return std::make_unique<MemoryFile>(path, data);
  }
  bool exists(const std::string& path) override { return files.count(path) != 0; }
  bool remove(const std::string& path) override { return files.erase(path) != 0; }
  bool copyToNew(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    // Refuses when the source is missing or the target already exists; the copy gets its own
    // buffer.
    if (it == files.end() || files.count(to) != 0) return false;
    files[to] = std::make_shared<std::string>(*it->second);
    return true;
  }
  bool rename(const std::string& from, const std::string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return false;
    // The buffer moves to the new name, replacing any file already there; files opened under the
    // old name keep working on it.
    auto data = it->second;
    files.erase(it);
    files[to] = data;
    return true;
  }
  // Folders are implied by the paths of the files in them.
  bool makeDirectory(const std::string&) override { return true; }
  // Compares whole paths letter by letter, ignoring case, after slashPath; the first match in the
  // map's sorted order wins.
  std::optional<std::string> resolve(std::string_view name) override {
    std::string n = slashPath(name);
    for (const auto& [path, data] : files) {
      if (path.size() == n.size() &&
          std::equal(path.begin(), path.end(), n.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          }))
        return path;
    }
    return std::nullopt;
  }

};

}  // namespace pos::fuzz
