#pragma once
// A wait for a byte-range lock that the waiting program can tell about and
// give up: the lock is tried again and again, and `notice` hears the file and
// the seconds waited so far every so often; it returns false to give up.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/clock.h"
#include "platform/os/file_system.h"

namespace pos {

using LockWaitNotice = std::function<bool(const std::string& path, double seconds)>;

// True once the lock is held; false when `notice` gave up. Without a notice
// the wait is the file's own, for as long as it takes.
bool waitForLock(File& f, uint64_t offset, uint64_t length, LockKind kind, Clock& clock,
                 const LockWaitNotice& notice);

}  // namespace pos
