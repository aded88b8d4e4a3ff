#pragma once
// The byte-range lock layout that every program sharing the tables follows.
// Moving any of these breaks every other workstation of the suite.
//
//   lock            file         first byte               length
//   record n        table        1,000,000,000 + n        1
//   whole table     table        1,000,000,001            1,000,000,000
//   append          table        1,000,000,000            1
//   index           index        1,000,000,000            1   (shared read, exclusive write)
//
// Our own open mode (shared or exclusive) is a lock on one byte at
// 3,000,000,000 in the same file, outside that range: shared openers hold it
// shared, an exclusive opener holds it exclusively.
#include <cstdint>

namespace pos::locks {

constexpr uint64_t kBase = 1'000'000'000ULL;
constexpr uint64_t recordOffset(uint32_t recno) { return kBase + recno; }
constexpr uint64_t kRecordLength = 1;
constexpr uint64_t kFileOffset = kBase + 1;
constexpr uint64_t kFileLength = 1'000'000'000ULL;
constexpr uint64_t kAppendOffset = kBase;
constexpr uint64_t kAppendLength = 1;
constexpr uint64_t kIndexOffset = kBase;
constexpr uint64_t kIndexLength = 1;
constexpr uint64_t kOpenModeOffset = 3'000'000'000ULL;
constexpr uint64_t kOpenModeLength = 1;

}  // namespace pos::locks
