/*
 * Decodes, checks and encodes the 1024-byte NTX header page and derives the keys per page that new
 * headers use. parseHeader fills every field first and then returns the first problem it finds, so
 * the caller holds decoded values even on failure. encodeHeader writes the same layout into a
 * zeroed page, and makeHeader builds a new one from a key size.
 */
#include "platform/table/ntx/ntx_format.h"

#include <cstdio>

namespace pos::ntx {

uint16_t maxKeysFor(uint16_t keySize) {
  // Each item costs keySize+10 bytes of a 1020-byte budget, one is held back, and odd results go
  // down to even: key size 10 gives 1020/20-1 = 50; 11 gives 48-1 = 47, made 46; 331 gives 1, made
  // 0.
  int m = 1020 / (keySize + 10) - 1;
  if (m % 2 != 0) --m;
  return static_cast<uint16_t>(m < 0 ? 0 : m);
}

std::string hexOffset(uint64_t off) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(off));
  return buf;
}

std::string parseHeader(const uint8_t* p, uint64_t fileSize, NtxHeaderInfo& h) {
  h.signature = get16(p);
  h.counter = get16(p + 2);
  h.root = get32(p + 4);
  h.freeList = get32(p + 8);
  h.itemSize = get16(p + 12);
  h.keySize = get16(p + 14);
  h.decimals = get16(p + 16);
  h.maxKeys = get16(p + 18);
  h.halfKeys = get16(p + 20);
  const char* expr = reinterpret_cast<const char*>(p + kExpressionOffset);
  size_t len = 0;
  while (len < kExpressionBytes && expr[len] != '\0') ++len;
  h.expression.assign(expr, len);
  h.unique = p[kUniqueOffset] != 0;

  if (h.signature != kSignature && h.signature != kOldSignature)
    return "bad signature " + std::to_string(h.signature);
  if (h.keySize < 1 || h.keySize > kMaxReadKeySize)
    return "bad key size " + std::to_string(h.keySize);
  // Each item is the key plus 8 bytes.
  if (h.itemSize != h.keySize + 8)
    return "item size " + std::to_string(h.itemSize) + " does not match key size " +
           std::to_string(h.keySize);
  // A page must hold a count word plus maxKeys+1 offsets and items: key size 10 with 50 keys needs
  // 2 + 51*20 = 1022 of the 1024 bytes.
  if (h.maxKeys < 1 || 2u + (h.maxKeys + 1u) * (h.itemSize + 2u) > kPageSize)
    return "bad keys per page " + std::to_string(h.maxKeys);
  if (h.halfKeys > h.maxKeys) return "bad half page " + std::to_string(h.halfKeys);
  // A fileSize of 0 skips only the end-of-file part of the root and free-page checks.
  if (h.root < kPageSize || h.root % kPageSize != 0 ||
      (fileSize != 0 && h.root + uint64_t{kPageSize} > fileSize))
    return "bad root offset " + hexOffset(h.root);
  if (h.freeList != 0 && (h.freeList < kPageSize || h.freeList % kPageSize != 0 ||
                          (fileSize != 0 && h.freeList + uint64_t{kPageSize} > fileSize)))
    return "bad free page offset " + hexOffset(h.freeList);
  return {};
}

void encodeHeader(const NtxHeaderInfo& h, uint8_t* p) {
  std::memset(p, 0, kPageSize);
  put16(p, h.signature);
  put16(p + 2, h.counter);
  put32(p + 4, h.root);
  put32(p + 8, h.freeList);
  put16(p + 12, h.itemSize);
  put16(p + 14, h.keySize);
  put16(p + 16, h.decimals);
  put16(p + 18, h.maxKeys);
  put16(p + 20, h.halfKeys);
  // At most 255 bytes are copied, so the zeroed page keeps a NUL after the expression.
  size_t n =
      h.expression.size() < kExpressionBytes - 1 ? h.expression.size() : kExpressionBytes - 1;
  std::memcpy(p + kExpressionOffset, h.expression.data(), n);
  p[kUniqueOffset] = h.unique ? 1 : 0;
}

NtxHeaderInfo makeHeader(std::string_view expression, uint16_t keySize, uint16_t decimals) {
  NtxHeaderInfo h;
  h.signature = kSignature;
  h.keySize = keySize;
  h.itemSize = static_cast<uint16_t>(keySize + 8);
  h.decimals = decimals;
  h.maxKeys = maxKeysFor(keySize);
  h.halfKeys = static_cast<uint16_t>(h.maxKeys / 2);
  h.expression = std::string(expression);
  // The root starts on the first page after the header.
  h.root = kPageSize;
  return h;
}

void throwDamaged(const std::string& path, const std::string& what, const std::string& operation) {
  throw RtError::damaged("Index file damaged: " + path + ": " + what, operation, path);
}

void throwUsage(const std::string& path, const std::string& what, const std::string& operation) {
  throw RtError(what + ": " + path, operation, path);
}

}  // namespace pos::ntx
