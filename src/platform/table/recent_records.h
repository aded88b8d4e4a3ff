#pragma once
// Whole records of a shared table, read a block at a time, for a run of
// records that a filter hides: a record is found hidden on bytes at most
// kMaxAgeUs old, one read a block instead of one a record. Only hiding is
// decided on the copy: a record that passes on it is read again on its own
// before anyone sees it, so nothing shown is older than without the copy. A
// record another program changes so that it passes, less than kMaxAgeUs
// before the run meets it, may be passed over, as it is when the change
// comes just after the record's own read. A write through the workspace
// ends the copy, so a program never misses its own change.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/dbf/dbf_table.h"

namespace pos {

class RecentRecords {
 public:
  static constexpr size_t kReadBytes = 64 * 1024;
  static constexpr int64_t kMaxAgeUs = 50'000;
  // Hidden records met, each read on its own, before blocks are read: a
  // filter that hides a few records now and then reads no more than it did.
  static constexpr int kHiddenFirst = 8;

  // Record `recno` as the copy has it, its block read when due; null when
  // the copy cannot answer: a record past those the table counts, too few
  // hidden ones met yet, or a block that cannot be read whole (the record's
  // own read then says what is wrong). `now` is the workspace clock's time,
  // `writes` the workspace's count of writes to tables.
  const char* find(DbfTable& table, uint32_t recno, int64_t now, uint64_t writes);
  // A record read on its own turned out hidden.
  void noteHidden() { ++hidden_; }
  void drop();

 private:
  bool open_ = false;
  int64_t since_ = 0;
  uint64_t writes_ = 0;
  int hidden_ = 0;
  uint32_t perBlock_ = 1;
  struct Block {
    std::string bytes;  // empty when not read
    bool unreadable = false;
  };
  std::vector<Block> blocks_;  // by block number
};

}  // namespace pos
