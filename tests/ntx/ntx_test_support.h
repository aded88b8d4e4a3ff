#pragma once
// Temp folders, key makers and a sorted model for the index tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/table/ntx/ntx_index.h"

namespace pos::ntxtest {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ntxtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::unique_ptr<File> openFile(const std::string& path) {
  auto f = realFileSystem().openOrCreate(path);
  if (!f) throw std::runtime_error("cannot open " + path);
  return f;
}

// Entries as pairs, which gtest compares and prints.
using Flat = std::pair<std::string, uint32_t>;
inline Flat flat(const NtxEntry& e) { return {e.key, e.recno}; }
inline std::optional<Flat> flat(const std::optional<NtxEntry>& e) {
  return e ? std::optional<Flat>(flat(*e)) : std::nullopt;
}
inline std::vector<Flat> flat(const std::vector<NtxEntry>& v) {
  std::vector<Flat> out;
  for (const auto& e : v) out.push_back(flat(e));
  return out;
}
// (key, recno) order; std::string compares bytes as unsigned.
inline std::vector<Flat> sortedFlat(const std::vector<NtxEntry>& v) {
  std::vector<Flat> out = flat(v);
  std::sort(out.begin(), out.end());
  return out;
}

// Keys of `size` bytes drawn from `alphabet` of `distinct` different values,
// record numbers 1..count in order.
inline std::vector<NtxEntry> randomEntries(size_t count, uint16_t size, size_t distinct,
                                           unsigned seed, bool highBytes = false) {
  std::mt19937 rng(seed);
  std::vector<std::string> pool;
  for (size_t i = 0; i < distinct; ++i) {
    std::string k(size, ' ');
    for (auto& c : k) c = static_cast<char>(highBytes ? 0x20 + rng() % 0xE0 : 'A' + rng() % 26);
    pool.push_back(k);
  }
  std::vector<NtxEntry> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back({pool[rng() % pool.size()], static_cast<uint32_t>(i + 1)});
  return out;
}

// An index file built from `entries` and opened.
inline std::unique_ptr<NtxIndex> buildAndOpen(const std::string& path, uint16_t keySize,
                                              std::vector<NtxEntry> entries,
                                              const std::string& expr = "CODE") {
  auto f = openFile(path);
  NtxIndex::build(*f, expr, keySize, 0, std::move(entries));
  return NtxIndex::open(std::move(f));
}

}  // namespace pos::ntxtest
