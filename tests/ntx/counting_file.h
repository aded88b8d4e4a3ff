#pragma once
// A File that passes every call through and counts it, to pin down what an
// index operation costs in reads, writes and lock calls.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/os/file_system.h"

namespace pos::ntxtest {

struct FileCalls {
  int reads = 0, writes = 0, sizes = 0, truncates = 0, lockWaits = 0, unlocks = 0, other = 0;
  uint64_t lastLockOffset = 0;
  LockKind lastLockKind = LockKind::Shared;
  // Runs before every read and write, e.g. to look at the locks held then.
  std::function<void()> onIo;
  // When set, the write with this number (from 1) fails as a crash would:
  // nothing of it and nothing after it reaches the file.
  int crashAtWrite = 0;
  void reset() {
    auto keep = onIo;
    int crash = crashAtWrite;
    *this = FileCalls{};
    onIo = keep;
    crashAtWrite = crash;
  }
};

class CountingFile : public File {
 public:
  CountingFile(std::unique_ptr<File> inner, std::shared_ptr<FileCalls> calls)
      : inner_(std::move(inner)), calls_(std::move(calls)) {}

  size_t readAt(uint64_t offset, void* buf, size_t n) override {
    ++calls_->reads;
    if (calls_->onIo) calls_->onIo();
    return inner_->readAt(offset, buf, n);
  }
  void writeAt(uint64_t offset, const void* buf, size_t n) override {
    ++calls_->writes;
    if (calls_->onIo) calls_->onIo();
    if (calls_->crashAtWrite != 0 && calls_->writes >= calls_->crashAtWrite)
      throw std::runtime_error("simulated crash");
    inner_->writeAt(offset, buf, n);
  }
  uint64_t size() override {
    ++calls_->sizes;
    return inner_->size();
  }
  void truncate(uint64_t size) override {
    ++calls_->truncates;
    inner_->truncate(size);
  }
  void reserve(uint64_t size) override {
    ++calls_->other;
    inner_->reserve(size);
  }
  void sync() override {
    ++calls_->other;
    inner_->sync();
  }
  bool tryLock(uint64_t offset, uint64_t len, LockKind kind) override {
    ++calls_->other;
    return inner_->tryLock(offset, len, kind);
  }
  void lockWait(uint64_t offset, uint64_t len, LockKind kind) override {
    ++calls_->lockWaits;
    calls_->lastLockOffset = offset;
    calls_->lastLockKind = kind;
    inner_->lockWait(offset, len, kind);
  }
  void unlock(uint64_t offset, uint64_t len) override {
    ++calls_->unlocks;
    inner_->unlock(offset, len);
  }
  bool conflicts(uint64_t offset, uint64_t len, LockKind kind) override {
    ++calls_->other;
    return inner_->conflicts(offset, len, kind);
  }
  const std::string& path() const override { return inner_->path(); }

 private:
  std::unique_ptr<File> inner_;
  std::shared_ptr<FileCalls> calls_;
};

}  // namespace pos::ntxtest
