#pragma once
// A deliberately different NTX writer for tests: it lays out the same kind of
// tree the way another program might (root anywhere, pages in any order,
// shuffled offset arrays, a free list, its own keys-per-page), so the reader
// and the updater can be checked against files they did not write.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos::ntxtest {

enum class PageOrder { RootFirst, RootLast, Shuffled };

struct Layout {
  uint16_t maxKeys = 0;  // 0: the usual formula
  PageOrder order = PageOrder::RootFirst;
  bool shuffleSlots = false;     // offset arrays a random permutation of the slots
  bool junkFreeEntries = false;  // free entries all repeat a used slot
  int freePages = 0;             // free pages linked from the header
  uint16_t signature = 6;
  uint16_t counter = 77;
  unsigned seed = 1;
};

// Offset of a byte past the standard header fields that this writer sets, as
// later variants keep data there.
constexpr size_t kForeignHeaderByte = 300;

// Writes `entries` (in any order) as a complete index; returns the root offset.
uint32_t writeLayout(File& f, uint16_t keySize, std::vector<NtxEntry> entries, const Layout& l);

}  // namespace pos::ntxtest
