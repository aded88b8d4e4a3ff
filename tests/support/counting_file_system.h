#pragma once
// Test-only wrapper of the file seam that records every call, so tests can
// count attempts and check the order of locks and writes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/file_system.h"

namespace pos::testing {

struct FsCall {
  std::string op;  // open read write size truncate sync lock lockwait unlock conflicts
  std::string path;
  uint64_t offset = 0;
  uint64_t length = 0;
  bool ok = true;
};

class CountingFileSystem : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& inner) : inner_(inner) {}
  std::vector<FsCall> calls;
  // Runs before every lock attempt, e.g. to play another workstation that
  // changes a record just before we get its lock.
  std::function<void(const std::string& path, uint64_t offset)> beforeLock;
  // Runs before every write, truncate and reserve is passed on; a test
  // throws from it to play a full disk or a process killed at that call.
  std::function<void(const FsCall& call)> beforeChange;
  void check(const FsCall& c) {
    if (beforeChange) beforeChange(c);
  }

  size_t count(const std::string& op, uint64_t offset = UINT64_MAX) const {
    size_t n = 0;
    for (const auto& c : calls)
      if (c.op == op && (offset == UINT64_MAX || c.offset == offset)) ++n;
    return n;
  }

  std::unique_ptr<File> open(const std::string& path, OpenAccess access, std::string* why = nullptr) override {
    calls.push_back({"open", path});
    return wrap(inner_.open(path, access, why));
  }
  std::unique_ptr<File> openOrCreate(const std::string& path, std::string* why = nullptr) override {
    calls.push_back({"open", path});
    return wrap(inner_.openOrCreate(path, why));
  }
  bool exists(const std::string& p) override { return inner_.exists(p); }
  bool remove(const std::string& p) override { return inner_.remove(p); }
  bool copyToNew(const std::string& a, const std::string& b) override {
    return inner_.copyToNew(a, b);
  }
  bool rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
  bool makeDirectory(const std::string& p) override { return inner_.makeDirectory(p); }
  std::optional<std::string> resolve(std::string_view n) override { return inner_.resolve(n); }

 private:
  class CountingFile : public File {
   public:
    CountingFile(std::unique_ptr<File> f, std::vector<FsCall>& log, CountingFileSystem& owner)
        : f_(std::move(f)), log_(log), owner_(owner) {}
    size_t readAt(uint64_t o, void* b, size_t n) override {
      log_.push_back({"read", f_->path(), o, n});
      return f_->readAt(o, b, n);
    }
    void writeAt(uint64_t o, const void* b, size_t n) override {
      log_.push_back({"write", f_->path(), o, n});
      owner_.check(log_.back());
      f_->writeAt(o, b, n);
    }
    uint64_t size() override {
      log_.push_back({"size", f_->path()});
      return f_->size();
    }
    void truncate(uint64_t s) override {
      log_.push_back({"truncate", f_->path(), s});
      owner_.check(log_.back());
      f_->truncate(s);
    }
    void reserve(uint64_t s) override {
      log_.push_back({"reserve", f_->path(), s});
      owner_.check(log_.back());
      f_->reserve(s);
    }
    void sync() override {
      log_.push_back({"sync", f_->path()});
      f_->sync();
    }
    bool tryLock(uint64_t o, uint64_t l, LockKind k) override {
      if (owner_.beforeLock) owner_.beforeLock(f_->path(), o);
      bool ok = f_->tryLock(o, l, k);
      log_.push_back({"lock", f_->path(), o, l, ok});
      return ok;
    }
    void lockWait(uint64_t o, uint64_t l, LockKind k) override {
      log_.push_back({"lockwait", f_->path(), o, l});
      f_->lockWait(o, l, k);
    }
    void unlock(uint64_t o, uint64_t l) override {
      log_.push_back({"unlock", f_->path(), o, l});
      f_->unlock(o, l);
    }
    bool conflicts(uint64_t o, uint64_t l, LockKind k) override {
      log_.push_back({"conflicts", f_->path(), o, l});
      return f_->conflicts(o, l, k);
    }
    const std::string& path() const override { return f_->path(); }

   private:
    std::unique_ptr<File> f_;
    std::vector<FsCall>& log_;
    CountingFileSystem& owner_;
  };

  std::unique_ptr<File> wrap(std::unique_ptr<File> f) {
    if (!f) return nullptr;
    return std::make_unique<CountingFile>(std::move(f), calls, *this);
  }
  FileSystem& inner_;
};

}  // namespace pos::testing
