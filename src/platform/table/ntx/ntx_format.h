#pragma once
// Byte-level pieces of the NTX format shared by the reader, the builder, the
// updater and the checker.
//
// Header page (offset 0, 1024 bytes), little-endian:
//   0 u16 signature (6; 3 accepted)   2 u16 update counter   4 u32 root page offset
//   8 u32 first free page (0 = none)  12 u16 item size        14 u16 key size
//  16 u16 decimals                    18 u16 max keys         20 u16 half page
//  22 expression, NUL-terminated (256 bytes)                 278 u8 unique flag
// Everything after byte 278 is written as zeros and ignored on read.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/error.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos::ntx {

constexpr uint32_t kPageSize = 1024;
// Real indexes are a handful of levels deep; anything deeper is a loop.
constexpr int kMaxDepth = 64;
constexpr uint16_t kSignature = 6;
constexpr uint16_t kOldSignature = 3;
constexpr size_t kExpressionOffset = 22;
constexpr size_t kExpressionBytes = 256;
constexpr size_t kUniqueOffset = 278;
// With the writers' max formula this is the largest key a page can split.
constexpr uint16_t kMaxBuildKeySize = 330;
constexpr uint16_t kMaxReadKeySize = 338;

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The max other writers choose for a key size (0 when no page can hold 3 items).
uint16_t maxKeysFor(uint16_t keySize);

// Offset of the first item slot in a key page.
inline uint32_t slotBase(uint16_t maxKeys) { return 2u + 2u * (maxKeys + 1u); }

// Decodes the header; returns an empty string when it is sound, else what is
// wrong. `fileSize` is used to check the root (0 skips that check).
std::string parseHeader(const uint8_t* page, uint64_t fileSize, NtxHeaderInfo& out);
void encodeHeader(const NtxHeaderInfo& h, uint8_t* page);
NtxHeaderInfo makeHeader(std::string_view expression, uint16_t keySize, uint16_t decimals);

[[noreturn]] void throwDamaged(const std::string& path, const std::string& what,
                               const std::string& operation = "open index");
[[noreturn]] void throwUsage(const std::string& path, const std::string& what,
                             const std::string& operation);

// Unsigned byte order over the common length, the shorter first on a tie, then
// record number: the (key, recno) order of the index.
inline int compareKeys(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
inline int compareEntry(std::string_view ka, uint32_t ra, std::string_view kb, uint32_t rb) {
  int c = compareKeys(ka, kb);
  if (c != 0) return c;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

std::string hexOffset(uint64_t off);

}  // namespace pos::ntx
