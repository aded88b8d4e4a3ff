#pragma once
// Temp folders, an error handler that records, and a workspace over the real
// file system for the table tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/error.h"
#include "platform/runtime/settings.h"
#include "platform/table/workspace.h"
#include "support/counting_file_system.h"

namespace pos::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "postable-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Records every error; throws it on (the test's Quit) or answers Default.
class RecordingErrors : public ErrorHandler {
 public:
  bool answerDefault = true;
  std::vector<RtError> seen;
  ErrorChoice decide(const RtError& e) override {
    seen.push_back(e);
    if (answerDefault && e.canDefault) return ErrorChoice::Default;
    throw e;
  }
  std::string last() const { return seen.empty() ? std::string() : seen.back().description; }
};

struct TableEnv {
  explicit TableEnv(OpenMode mode = OpenMode::Shared) { settings.defaultOpenMode = mode; }
  TempDir dir;
  Settings settings;
  RecordingErrors errors;
  VirtualClock clock;
  std::unique_ptr<Workspace> ws =
      std::make_unique<Workspace>(realFileSystem(), settings, errors, clock);
  std::string at(const std::string& name) const { return dir / name; }
  std::vector<std::string> column(const std::string& field) {
    std::vector<std::string> out;
    for (ws->goTop(); !ws->eof(); ws->skip(1)) out.push_back(ws->field(field).str());
    return out;
  }
};

// The engine as another workstation has it, for forked children: shared by
// default, and every error thrown on (the child ends with it).
struct OtherWorkstation {
  OtherWorkstation() {
    settings.defaultOpenMode = OpenMode::Shared;
    errors.answerDefault = false;
  }
  Settings settings;
  RecordingErrors errors;
  VirtualClock clock;
  Workspace ws{realFileSystem(), settings, errors, clock};
};

// A workspace over a temporary folder, shared by default, whose file calls
// are counted: for tests of what an operation costs or when it fails.
struct CountedTables {
  CountedTables() { settings.defaultOpenMode = OpenMode::Shared; }
  TempDir dir;
  testing::CountingFileSystem fs{realFileSystem()};
  Settings settings;
  RecordingErrors errors;
  VirtualClock clock;
  Workspace ws{fs, settings, errors, clock};
};

}  // namespace pos::test
