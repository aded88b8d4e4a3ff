#pragma once
// The category job computed without changing a byte: the three tables are
// opened read-only, index B is answered from memory instead of rebuilt, and
// no lock is taken. Reports what the job would write.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/context.h"

namespace pos {

struct CategoryOutcome {
  uint32_t recno = 0;
  std::string item;  // M_KODE when the table has it, else "#" and the record number
  std::string name;
  std::string oldCode;
  std::string newCode;    // as stored: cut or padded to M_VEND's width
  std::string decidedBy;  // "default", "group prefix", "assignment" or "rule N (...)"
};

struct DryRunResult {
  bool completed = false;
  std::string inUseMessage;  // the job's message for a table held by another
  std::string inUseFile;     // that table's file ("MASTPOS.dbf")
  std::map<std::string, long> codeCounts;
};

struct DryRunListener {
  std::function<void(const std::string&)> note;      // a table found marked, before it is opened
  std::function<void(const CategoryOutcome&)> item;  // every item, in MASTPOS1 order
};

// Uses ctx's work areas 1 to 3 (closing what they hold); engine errors go to
// ctx's error handler.
DryRunResult kategoriDryRun(Context& ctx, const DryRunListener& listener);

// The first byte of table `name` (".dbf" added) when it is the mark (0x1A or
// 0x04); 0 otherwise or when the file cannot be read.
unsigned char tableMark(Context& ctx, const std::string& name);

}  // namespace pos
