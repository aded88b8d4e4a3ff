// Any bytes as an index file: opening, walking, seeking, updating and
// checking may fail only with an RtError, and never hang.
#include <cstdint>
#include <string>

#include "../memory_files.h"
#include "platform/runtime/error.h"
#include "platform/table/ntx/ntx_index.h"

namespace {

template <class Op>
void tolerate(Op op) {
  try {
    op();
  } catch (const pos::RtError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pos;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  {
    fuzz::MemoryFile copy("fuzz.ntx", std::make_shared<std::string>(bytes));
    std::vector<NtxEntry> entries;
    checkNtxStructure(copy, &entries);  // reports faults; throws nothing
  }

  std::unique_ptr<NtxIndex> ix;
  tolerate([&] { ix = NtxIndex::open(std::make_unique<fuzz::MemoryFile>("fuzz.ntx", std::make_shared<std::string>(bytes))); });
  if (!ix) return 0;
  const size_t keySize = ix->keySize();
  // Search keys taken from the input itself, so they hit real keys often.
  const std::string probe = bytes.substr(size / 2, keySize);
  const std::string key = probe + std::string(keySize - probe.size(), ' ');

  tolerate([&] { ix->all(); });
  tolerate([&] { ix->seek(probe); });
  tolerate([&] { ix->seek(""); });
  tolerate([&] {
    if (auto e = ix->first()) ix->next(*e);
  });
  tolerate([&] {
    if (auto e = ix->last()) ix->prev(*e);
  });
  tolerate([&] { ix->lowerBound({key, 5}); });
  tolerate([&] { ix->insert({key, 7}); });
  tolerate([&] { ix->remove({key, 7}); });
  tolerate([&] {
    if (auto e = ix->first()) ix->remove(*e);
  });
  tolerate([&] { ix->all(); });
  checkNtxStructure(ix->file(), nullptr);
  return 0;
}
