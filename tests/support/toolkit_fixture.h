#pragma once
// A whole toolkit context over fakes: virtual clock, scripted keys, the
// screen model, a tone recorder, and the table engine on a temp folder that
// is the current directory for the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "suite/app_context.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/printer/printer_channel.h"
#include "platform/runtime/context.h"
#include "platform/runtime/error.h"
#include "platform/runtime/routines.h"
#include "platform/screen/display.h"
#include "platform/screen/screen.h"
#include "platform/table/dbf_create.h"
#include "platform/table/workspace.h"
#include "platform/tone/tone.h"
#include "support/counting_file_system.h"

namespace pos::testing {

// Records errors; answers Default where allowed (when takeDefault), else
// quits, which a test sees as the RtError thrown on.
struct RecordingErrors : ErrorHandler {
  std::vector<RtError> seen;
  bool takeDefault = true;
  ErrorChoice decide(const RtError& e) override {
    seen.push_back(e);
    if (takeDefault && e.canDefault) return ErrorChoice::Default;
    return ErrorChoice::Quit;
  }
};

class ToolkitFixture : public ::testing::Test {
 protected:
  ToolkitFixture()
      : fs(realFileSystem()), keys(script, clock), screen(ctx.settings), tone(clock),
        ws(fs, ctx.settings, errors, clock) {
    char tmpl[] = "/tmp/postkXXXXXX";
    dir = mkdtemp(tmpl);
    oldDir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ctx.clock = &clock;
    ctx.keys = &keys;
    ctx.errors = &errors;
    ctx.routines = &routines;
    ctx.screen = &screen;
    ctx.display = &display;
    ctx.tone = &tone;
    ctx.tables = &ws;
    ctx.fs = &fs;
    ctx.printer = &printer;
    ctx.vars.declarePublic("NO_LYR", 0);
    ctx.settings.defaultOpenMode = OpenMode::Shared;
    registerAllRoutines(routines);
    installHotKeyDispatcher(ctx);
    // What the screen showed at each wait for a key, for boxes that vanish after it.
    keys.setBeforeWait([this] { atWaits.push_back(screenText()); });
  }
  ~ToolkitFixture() override {
    ws.closeAll();
    std::filesystem::current_path(oldDir);
    std::filesystem::remove_all(dir);
  }

  std::string screenText() const {
    std::string s;
    for (int r = 0; r < Screen::kRows; ++r) s += screen.rowText(r) + "\n";
    return s;
  }
  static std::string row(const std::string& screenText, int r) {
    return screenText.substr(size_t(r) * 81, 80);
  }
  // A table with one character field and the given values.
  void makeTable(const std::string& name, const std::vector<std::string>& values,
                 uint16_t width = 4) {
    createTable(fs, name + ".dbf", {{"CODE", 'C', width, 0}});
    ws.select(9);
    ws.use(name, OpenMode::Exclusive);
    for (const auto& v : values) {
      ws.append();
      ws.setField("CODE", Value(v));
    }
    ws.close();
    ws.select(1);
  }
  unsigned char firstByte(const std::string& file) {
    auto f = fs.open(file, OpenAccess::Read);
    unsigned char b = 0;
    f->readAt(0, &b, 1);
    return b;
  }
  void setFirstByte(const std::string& file, unsigned char b) {
    auto f = fs.open(file, OpenAccess::ReadWrite);
    f->writeAt(0, &b, 1);
  }

  std::string dir;
  std::filesystem::path oldDir;
  Context ctx;
  VirtualClock clock;
  CountingFileSystem fs;
  ScriptedKeys script{clock};
  Keyboard keys;
  Screen screen;
  RecordingDisplay display;  // every presented frame, for animations
  RecordingToneSink tone;
  RecordingErrors errors;
  Registry routines;
  Workspace ws;
  PrinterChannel printer;  // program-wide counters, as in the program
  std::vector<std::string> atWaits;
};

}  // namespace pos::testing
