#pragma once
// What the benchmarks' shops share: an error handler that says what went
// wrong and stops, and records written behind a header in one go.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os/file_system.h"
#include "platform/runtime/error.h"

namespace pos::testing {

struct PrintAndQuit : ErrorHandler {
  ErrorChoice decide(const RtError& e) override {
    std::fprintf(stderr, "%s %s\n", e.description.c_str(), e.subject.c_str());
    return ErrorChoice::Quit;
  }
};

// The records (recordLength bytes each) behind the header createTable wrote,
// the end-of-file byte after them and their count in bytes 4..7.
inline void writeRecords(File& f, size_t headerLength, std::string records, uint32_t count) {
  records.push_back('\x1A');
  f.writeAt(headerLength, records.data(), records.size());
  const unsigned char n[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                              uint8_t(count >> 24)};
  f.writeAt(4, n, 4);
}

}  // namespace pos::testing
