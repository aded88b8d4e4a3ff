#pragma once
// An NTX index file shared with other processes. Every operation takes the
// index lock itself (byte 1,000,000,000 of the index file: shared to read,
// exclusive to write) and re-reads the header, unless a read finds the
// shared lock still held from an earlier one (IndexReadHolds); pages are
// cached only while the header's update counter is unchanged.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file_system.h"

namespace pos {

struct NtxEntry {
  std::string key;  // exactly keySize bytes
  uint32_t recno = 0;
};

// The keys of a whole table for a build, packed: keySize bytes a key, with
// its record number. About keySize + 4 bytes an entry.
struct NtxKeyList {
  explicit NtxKeyList(uint16_t size) : keySize(size) {}
  uint16_t keySize;
  std::string keys;
  std::vector<uint32_t> recnos;

  size_t size() const { return recnos.size(); }
  std::string_view key(size_t i) const { return {keys.data() + i * keySize, keySize}; }
  void reserve(size_t n) {
    keys.reserve(n * keySize);
    recnos.reserve(n);
  }
  // The key is cut or padded with blanks to keySize.
  void add(std::string_view key, uint32_t recno) {
    keys.append(key.substr(0, keySize));
    if (key.size() < keySize) keys.append(keySize - key.size(), ' ');
    recnos.push_back(recno);
  }
};

struct NtxHeaderInfo {
  uint16_t signature = 6;
  uint16_t counter = 0;
  uint32_t root = 0;
  uint32_t freeList = 0;
  uint16_t itemSize = 0;
  uint16_t keySize = 0;
  uint16_t decimals = 0;
  uint16_t maxKeys = 0;
  uint16_t halfKeys = 0;
  std::string expression;
  bool unique = false;
};

class NtxIndex;

// Shared index locks kept between read operations, so that a walk in index
// order does not lock, read the header and unlock at every step: while the
// lock is held no other program can change the index, so neither its header
// nor its pages need to be read again. A held lock goes
//   - at most holdFor after it was taken, so that a writer elsewhere waits no
//     longer than that; the index is then left alone for `pause`, long
//     enough for a waiting writer to get in (a lock taken again within
//     `pause` of a release for another reason counts as held since before;
//     a release for another reason after holdFor is followed by the pause);
//   - before this program waits for any lock (a record lock refused, another
//     index's lock taken by a writer, the append lock), so that a program
//     that holds what we wait for while it waits for this index never waits
//     for us, and when a loop turns to work that needs no index;
//   - before this program writes the index (a shared lock is never
//     upgraded: two upgrading readers would wait for each other).
// Off by default: only loops that do not wait for keys between their steps
// switch it on, and off again when they end.
class IndexReadHolds {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kHoldFor = std::chrono::milliseconds(50);
  static constexpr Clock::duration kPause = std::chrono::milliseconds(10);

  IndexReadHolds() = default;
  IndexReadHolds(const IndexReadHolds&) = delete;
  IndexReadHolds& operator=(const IndexReadHolds&) = delete;

  void enable(bool on);
  bool enabled() const { return enabled_; }
  void setTimes(Clock::duration holdFor, Clock::duration pause);
  // Lets every held lock go.
  void releaseAll();
  // When a held lock has been held for holdFor, lets every held lock go as
  // at the end of a hold (the pause follows) and says so. For a loop that
  // can do without the indexes for a while: it lets a writer in now, and
  // the pause passes while it works elsewhere.
  bool letGoWhenDue();
  bool anyHeld() const { return !held_.empty(); }

 private:
  friend class NtxIndex;
  bool enabled_ = false;
  Clock::duration holdFor_ = kHoldFor, pause_ = kPause;
  std::vector<NtxIndex*> held_;
};

class NtxIndex {
 public:
  // Reads and checks the header; a damaged one is an RtError naming the file.
  static std::unique_ptr<NtxIndex> open(std::unique_ptr<File> file);

  // Writes a complete new index into `file` (truncated and rewritten in place
  // under the exclusive index lock). `entries` need not be sorted; keys must
  // have keySize bytes. The counter becomes the old file's counter + 1 (1 for
  // an empty/new file).
  static void build(File& file, std::string_view expression, uint16_t keySize, uint16_t decimals,
                    std::vector<NtxEntry> entries);
  // The same from packed keys, which a build of a large table should use:
  // besides the list it needs 16 bytes an entry to sort.
  static void build(File& file, std::string_view expression, uint16_t decimals,
                    const NtxKeyList& keys);

  const NtxHeaderInfo& header() const { return hdr_; }
  uint16_t keySize() const { return hdr_.keySize; }
  const std::string& expression() const { return hdr_.expression; }
  File& file() { return *file_; }

  // First entry whose key begins with `prefix` (cut to the key size), in
  // (key, record number) order.
  std::optional<NtxEntry> seek(std::string_view prefix);
  std::optional<NtxEntry> first();
  std::optional<NtxEntry> last();
  // Neighbours of a position given as (key, recno); the position itself need
  // not exist any more (another process may have changed the index).
  std::optional<NtxEntry> next(const NtxEntry& at);
  std::optional<NtxEntry> prev(const NtxEntry& at);
  // First entry at or after (key, recno).
  std::optional<NtxEntry> lowerBound(const NtxEntry& at);
  // The record numbers of up to `n` entries after `at` (from the first
  // without it) into `recnos`, in one read operation: what n steps would
  // find with the lock held. Returns the last of those entries.
  std::optional<NtxEntry> recnosAfter(const std::optional<NtxEntry>& at, size_t n,
                                      std::vector<uint32_t>& recnos);

  // Updates under the exclusive lock; new pages are written before the
  // pointers that make them reachable.
  void insert(const NtxEntry& e);
  bool remove(const NtxEntry& e);

  // Flushes the file to the disk when this index changed it since the last time.
  void syncChanges();

  // Every entry in order (for checks and dumps).
  std::vector<NtxEntry> all();

  // Read operations may keep their shared lock under these rules (nullptr:
  // never; the holds must outlive the index).
  void shareReadHolds(IndexReadHolds* holds) { holds_ = holds; }
  bool readLockHeld() const { return held_; }
  void releaseReadLock();

  ~NtxIndex();

 private:
  friend class IndexReadHolds;
  explicit NtxIndex(std::unique_ptr<File> file);
  struct Impl;
  class ReadAccess;
  // Takes the lock, first without waiting while other locks are held.
  void acquire(LockKind kind);
  // Shared lock and a checked header for one read; true when it stays held.
  bool beginRead(const char* operation);
  // Exclusive lock for a change, our shared one let go first.
  void beginWrite();
  // Lets the held lock go; `expired`: it was held for the whole holdFor.
  void letGo(bool expired);
  // The step of next(), under a read operation begun by the caller.
  std::optional<NtxEntry> following(const NtxEntry& at);

  std::unique_ptr<File> file_;
  NtxHeaderInfo hdr_;
  std::unique_ptr<Impl> impl_;
  IndexReadHolds* holds_ = nullptr;
  bool held_ = false;
  IndexReadHolds::Clock::time_point heldSince_{}, releasedAt_{};
  bool expired_ = false;  // the last release ended a whole hold
  bool changedSinceSync_ = false;
};

// Structural check of an index (header, page structure, order, balanced
// depth, page fill); faults are described one per line.
std::vector<std::string> checkNtxStructure(File& file, std::vector<NtxEntry>* entriesOut);

// What a reader relies on (header, page offsets, pages met twice, depth,
// order, record numbers 1..maxRecno), from one sequential read of the file;
// page fill is not looked at. Faults one per line, empty when readable.
std::vector<std::string> checkNtxReadable(File& file, uint32_t maxRecno);

}  // namespace pos
