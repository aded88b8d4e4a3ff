#pragma once
// The one seam through which the table engine touches files and byte-range
// locks. The real implementation uses POSIX files and open-file-description
// locks; tests wrap it to count, trace or refuse calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

enum class LockKind { Shared, Exclusive };

class File {
 public:
  virtual ~File() = default;
  // Bytes read; fewer than n at the end of the file.
  virtual size_t readAt(uint64_t offset, void* buf, size_t n) = 0;
  virtual void writeAt(uint64_t offset, const void* buf, size_t n) = 0;
  virtual uint64_t size() = 0;
  virtual void truncate(uint64_t size) = 0;
  // Makes room on the disk for the file to reach `size` bytes, so that writes
  // up to there cannot fail for want of space; the file may grow to `size`.
  // A full disk is an RtError with the file as it was.
  virtual void reserve(uint64_t size) = 0;
  virtual void sync() = 0;
  // One try, no waiting. Locks belong to this open file, not to the process:
  // closing another File of the same path never drops them.
  virtual bool tryLock(uint64_t offset, uint64_t len, LockKind kind) = 0;
  // Waits until granted.
  virtual void lockWait(uint64_t offset, uint64_t len, LockKind kind) = 0;
  virtual void unlock(uint64_t offset, uint64_t len) = 0;
  // True when some other open file holds a lock conflicting with `kind` on the range.
  virtual bool conflicts(uint64_t offset, uint64_t len, LockKind kind) = 0;
  virtual const std::string& path() const = 0;
};

enum class OpenAccess { Read, ReadWrite };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file; nullptr when it does not exist or cannot be opened
  // (errno-style reason in *why when given).
  virtual std::unique_ptr<File> open(const std::string& path, OpenAccess access,
                                     std::string* why = nullptr) = 0;
  // Creates the file, or opens an existing one without truncating it; never
  // through a symbolic link.
  virtual std::unique_ptr<File> openOrCreate(const std::string& path, std::string* why = nullptr) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Copies `from` to the name `to`, which must be free: the bytes go to a new
  // file of its own name in to's folder (made new, no link followed), which
  // then takes the name `to` unless a file has it by then. False, with
  // nothing left behind, when the folder is a symbolic link, the name is
  // taken or any step fails.
  virtual bool copyToNew(const std::string& from, const std::string& to) = 0;
  // Replaces any file at `to` in one step, so readers see the old or the new.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Makes one folder; true when a folder of that exact name is there
  // afterwards (a symbolic link to one is not).
  virtual bool makeDirectory(const std::string& path) = 0;
  // Finds an existing file without regard to the letter case of its name (and
  // of the folders on its path); '\' counts as '/'. nullopt when none exists.
  virtual std::optional<std::string> resolve(std::string_view name) = 0;
};

// The real file system (POSIX, OFD locks).
FileSystem& realFileSystem();

// Normalises '\' to '/'.
std::string slashPath(std::string_view name);

// Why resolve() found no file `name` on the real file system: "File not
// found: NAME", or, when a folder on the way may not be read, "Cannot open
// NAME: Permission denied (folder F)" (never "not found" for a permission).
std::string notFoundText(std::string_view name);

}  // namespace pos
