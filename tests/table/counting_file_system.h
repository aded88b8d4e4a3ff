/*
 * Wraps another FileSystem so that each file it opens records how often it is read, written,
 * sized, truncated, synced, locked, unlocked and checked for conflicts, keyed by operation name in
 * the public calls map. Opening files and the name operations (exists, remove, copy, resolve) pass
 * straight through and are not counted. Every CountingFile keeps a reference to this object's map,
 * so a test clears it with reset() before the operation it measures and reads count() or total()
 * after it. The wrapped FileSystem and this object must both outlive every file handed out.
 */
#pragma once
// A file system that counts the calls made on its files, to hold the engine
// to its per-operation budget of system calls.
#include <map>
#include <memory>
#include <string>

#include "platform/os/file_system.h"

namespace pos::test {

class CountingFileSystem : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& real) : real_(real) {}
  // Shared by every file this object has wrapped, so the counts cover all files together, not one
  // file each.
  std::map<std::string, int> calls;
  void reset() { calls.clear(); }
  int total() const {
    int n = 0;
    for (const auto& [k, v] : calls) n += v;
    return n;
  }
  // Uses find rather than operator[], so asking for a kind never called returns 0 and adds no key.
  int count(const std::string& what) const {
    auto it = calls.find(what);
    return it == calls.end() ? 0 : it->second;
  }

  std::unique_ptr<File> open(const std::string& path, OpenAccess access,
                             std::string* why) override {
    return wrap(real_.open(path, access, why));
  }
  std::unique_ptr<File> openOrCreate(const std::string& path, std::string* why) override {
    return wrap(real_.openOrCreate(path, why));
  }
  bool exists(const std::string& path) override { return real_.exists(path); }
  bool remove(const std::string& path) override { return real_.remove(path); }
  bool copy(const std::string& from, const std::string& to) override {
    return real_.copy(from, to);
  }
  std::optional<std::string> resolve(std::string_view name) override { return real_.resolve(name); }

 private:
  class CountingFile : public File {
   public:
    CountingFile(std::unique_ptr<File> f, std::map<std::string, int>& calls)
        : f_(std::move(f)), calls_(calls) {}
    // The comma operator counts before delegating, so a call that throws in the real file is still
    // counted.
    size_t readAt(uint64_t o, void* b, size_t n) override {
      return ++calls_["read"], f_->readAt(o, b, n);
    }
    void writeAt(uint64_t o, const void* b, size_t n) override {
      ++calls_["write"];
      f_->writeAt(o, b, n);
    }
    uint64_t size() override { return ++calls_["size"], f_->size(); }
    void truncate(uint64_t s) override {
      ++calls_["truncate"];
      f_->truncate(s);
    }
    void sync() override {
      ++calls_["sync"];
      f_->sync();
    }
    bool tryLock(uint64_t o, uint64_t l, LockKind k) override {
      return ++calls_["tryLock"], f_->tryLock(o, l, k);
    }
    void lockWait(uint64_t o, uint64_t l, LockKind k) override {
      ++calls_["lockWait"];
      f_->lockWait(o, l, k);
    }
    void unlock(uint64_t o, uint64_t l) override {
      ++calls_["unlock"];
      f_->unlock(o, l);
    }
    bool conflicts(uint64_t o, uint64_t l, LockKind k) override {
      return ++calls_["conflicts"], f_->conflicts(o, l, k);
    }
    const std::string& path() const override { return f_->path(); }

   private:
    std::unique_ptr<File> f_;
    std::map<std::string, int>& calls_;
  };

  // A failed open comes back as null and is returned unwrapped, so the caller still sees the
  // failure and its reason in why.
  std::unique_ptr<File> wrap(std::unique_ptr<File> f) {
    if (!f) return f;
    return std::make_unique<CountingFile>(std::move(f), calls);
  }
  FileSystem& real_;
};

}  // namespace pos::test
