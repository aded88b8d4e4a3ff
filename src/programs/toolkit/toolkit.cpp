// toolkit: lists the public routines and calls them by name, in the real
// terminal when there is one, as a calling program of the suite would.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "suite/app_context.h"
#include "suite/standard_output.h"
#include "suite/version.h"
#include "programs/toolkit/literal_args.h"
#include "programs/toolkit/routine_parameters.h"
#include "shop/shop_tables.h"
#include "suite/text_encoding.h"
#include "programs/toolkit/toolkit_options.h"
#include "platform/keys/keyboard.h"
#include "platform/runtime/error.h"
#include "platform/os/clock.h"
#include "platform/os/output_guard.h"
#include "platform/os/shown_name.h"
#include "platform/printer/printer_channel.h"
#include "platform/runtime/routines.h"
#include "platform/tone/wav/wav_tone_sink.h"
#include "platform/table/workspace.h"

namespace {

const char* kHelp =
    "Usage:\n"
    "  toolkit list [NAME...] | toolkit help NAME...\n"
    "      Lists every public routine with a line about what it does; with names,\n"
    "      each routine's parameters and their kinds, what it returns and what\n"
    "      it hands back through variables and the keyboard buffer.\n"
    "  toolkit call [OPTION...] NAME [ARG...] [-- NAME [ARG...]]...\n"
    "      Calls one routine, or several in turn in one process, and prints each\n"
    "      result. Each argument is read as the kind its parameter takes\n"
    "      (toolkit help NAME): a word for a text or a code is that text as\n"
    "      typed (0006 keeps its zeros); numbers as 12.5, logicals .T. and .F.,\n"
    "      dates as 2024-03-05, and NIL for an argument left out. \"text\"\n"
    "      (quoted for the shell as '\"12\"') is a text where any literal goes.\n"
    "      A value of another kind is an argument error.\n"
    "      Before the first call: public NO_LYR = 0, date format dd/mm/yyyy,\n"
    "      tables open shared by default. Tables and indexes are looked up in the\n"
    "      current folder. With a terminal on standard input and output the\n"
    "      routines draw on the 25x80 console; otherwise they run headless.\n"
    "      After the results, KEYS = and the key codes left in the keyboard\n"
    "      buffer, when any are left.\n"
    "  toolkit --help | --version\n"
    "      This text, or the program's version.\n"
    "Exit status: 0 after the calls, 2 for a usage error, 1 for an error that\n"
    "ended the program.\n";

// A relative file name as seen from the current folder, so that a later
// change into --shop DIR does not move it; port names stay as they are.
std::string startFolderPath(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || !pos::printerPortDevice(name).empty())
    return name;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return name;
  return std::string(cwd) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) try {
  pos::checkStandardOutputAtExit("toolkit");
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty() || a[0] == "--help" || a[0] == "-h") {
    std::fputs(kHelp, a.empty() ? stderr : stdout);
    std::string opts = pos::toolkitOptionsHelp();
    if (!opts.empty()) std::fprintf(a.empty() ? stderr : stdout, "Options of call:\n%s", opts.c_str());
    return a.empty() ? 2 : 0;
  }
  if (a[0] == "--version") {
    std::printf("toolkit %s\n", pos::kVersion);
    return 0;
  }
  if (a[0] == "list" || a[0] == "help") {
    pos::Registry reg;
    pos::registerAllRoutines(reg);
    if (a.size() == 1) {
      if (a[0] == "help") {
        std::fputs(kHelp, stdout);
        return 0;
      }
      for (const auto& n : reg.names()) std::printf("%-12s %s\n", n.c_str(), reg.summary(n).c_str());
      return 0;
    }
    for (size_t i = 1; i < a.size(); ++i) {
      if (!reg.has(a[i])) {
        std::fprintf(stderr, "toolkit: no routine named %s (toolkit list shows them)\n", a[i].c_str());
        return 2;
      }
      std::fputs(pos::describeRoutine(a[i], reg.summary(a[i])).c_str(), stdout);
    }
    return 0;
  }
  if (a[0] != "call") {
    std::fprintf(stderr, "toolkit: unknown command \"%s\" (try toolkit --help)\n", a[0].c_str());
    return 2;
  }
  pos::ToolkitOptions opts;
  if (auto err = pos::parseToolkitCall({a.begin() + 1, a.end()}, opts)) {
    std::fprintf(stderr, "toolkit: %s (try toolkit --help)\n", err->c_str());
    return 2;
  }
  // Each word as the kind its parameter takes: a code stays the text typed.
  for (auto& c : opts.calls) {
    for (size_t i = 0; i < c.words.size(); ++i) {
      pos::TypedArg t = pos::typeArgument(c.name, i, c.words[i]);
      if (!t.value) {
        std::fprintf(stderr, "toolkit: %s (toolkit help %s)\n", t.error.c_str(), c.name.c_str());
        return 2;
      }
      c.args[i] = std::move(*t.value);
    }
  }
  // Text arguments typed in UTF-8 are taken as the code page 437 the
  // routines and tables use, and text results are shown as characters.
  const pos::TextCodec text(pos::environmentIsUtf8());
  for (auto& c : opts.calls) {
    for (auto& v : c.args) {
      if (!v.isChar()) continue;
      std::string error;
      auto stored = text.take(v.str(), &error);
      if (!stored) {
        std::fprintf(stderr, "toolkit: %s argument: %s\n", c.name.c_str(), error.c_str());
        return 2;
      }
      v = pos::Value(*stored);
    }
  }
  const auto& calls = opts.calls;
  {
    pos::Registry reg;
    pos::registerAllRoutines(reg);
    for (const auto& c : calls) {
      if (!reg.has(c.name)) {
        std::fprintf(stderr, "toolkit: no routine named %s (toolkit list shows them)\n",
                     c.name.c_str());
        return 2;
      }
    }
  }
  // In a terminal the routines draw with cursor addressing; a dumb one would
  // get escape sequences it shows as text. Refused before any file is touched.
  const bool tty = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  if (tty && !pos::terminalCanAddress()) {
    std::fputs("toolkit: the routines' 25x80 screen needs a terminal with cursor addressing; "
               "TERM is not set or is \"dumb\" (set TERM, e.g. TERM=xterm, or run without a "
               "terminal). Nothing was touched.\n",
               stderr);
    return 1;
  }
  // Output names are the caller's, read from where the command was started.
  opts.printer = startFolderPath(opts.printer);
  // The shop console's settings are no printer's or WAV's to replace.
  pos::refuseOutputOver(pos::kShopSettingsFile, "the settings file of toko", opts.shop.empty() ? "." : opts.shop);
  // The file first, so a refusal leaves the terminal untouched.
  std::unique_ptr<pos::WavToneSink> wav;
  if (!opts.wavFile.empty()) {
    std::string why;
    wav = pos::WavToneSink::open(opts.wavFile, why);
    if (!wav) {
      std::fprintf(stderr, "toolkit: --wav: cannot write %s: %s\n", pos::shownName(opts.wavFile).c_str(),
                   pos::shownName(why).c_str());
      return 1;
    }
  }
  if (!opts.shop.empty() && chdir(opts.shop.c_str()) != 0) {
    std::fprintf(stderr, "toolkit: cannot run in %s: %s\n", pos::shownName(opts.shop).c_str(), std::strerror(errno));
    return 2;
  }
  auto rt = pos::makeAppRuntime(tty ? pos::AppMode::Terminal : pos::AppMode::Headless);
  pos::Context& ctx = rt->ctx;
  ctx.vars.declarePublic("NO_LYR", 0);
  ctx.settings.dateFormat = "dd/mm/yyyy";
  ctx.settings.defaultOpenMode = pos::OpenMode::Shared;
  int wavHook = -1;
  if (wav) {
    ctx.tone = wav.get();
    // An error that ends the program still leaves a finished file.
    wavHook = pos::addExitHook([w = wav.get()] { w->close(); });
  }
  ctx.clock->fixToday(opts.today);
  if (!opts.shop.empty()) {
    std::string error;
    pos::guarded(*ctx.errors, [&] { pos::openShopTables(ctx, error); }, [] {});
    if (!error.empty()) {
      rt->shutdown();
      std::fprintf(stderr, "toolkit: --shop %s: %s\n", pos::shownName(opts.shop).c_str(), pos::shownName(error).c_str());
      return 1;
    }
  }
  // A routine that looks up a shop's tables, run without one.
  ctx.tables->setErrorNoteFor([&ctx](const pos::RtError& e) -> std::string {
    if (e.description != "Alias does not exist" || ctx.tables->anyUsed()) return {};
    return "no shop is open: give --shop DIR";
  });
  for (const auto& [name, value] : opts.sets) {
    ctx.vars.declarePublic(name);
    ctx.vars.assign(name, value);
  }
  if (!opts.printer.empty()) {
    pos::guarded(*ctx.errors, [&] { ctx.printer->open(opts.printer); }, [] {});
  }
  // Another program's hold: a workspace of its own, whose exclusive opens the
  // run's own opens meet as a table in use.
  pos::Settings holderSettings;
  std::unique_ptr<pos::Workspace> holder;
  if (!opts.exclusiveTables.empty()) {
    holder = std::make_unique<pos::Workspace>(*ctx.fs, holderSettings, *ctx.errors, *ctx.clock);
    for (const auto& t : opts.exclusiveTables) {
      holder->select(0);
      pos::guarded(*ctx.errors, [&] { holder->use(t, pos::OpenMode::Exclusive); }, [] {});
      if (!holder->used()) {
        rt->shutdown();
        std::fprintf(stderr, "toolkit: --exclusive %s: the table cannot be held\n", t.c_str());
        return 1;
      }
    }
  }
  for (int k : opts.keys) ctx.keys->put(k);
  std::vector<std::string> results;
  for (const auto& c : calls) {
    pos::Value v = pos::guarded(*ctx.errors, [&] { return ctx.routines->call(ctx, c.name, c.args); },
                                [] { return pos::Value(); });
    results.push_back(c.name + " = " + text.show(pos::toLiteral(v)));
  }
  // What the calls left for their caller to read next (CARIPCS an Enter).
  // Polled, not waited for: a bound key among them is collected, not run.
  std::string left;
  while (auto k = ctx.keys->poll()) left += " " + std::to_string(*k);
  // Without a terminal there is no screen to hold.
  if (opts.hold && tty)
    pos::guarded(*ctx.errors, [&] { return ctx.keys->wait(); }, [] { return 0; });
  if (wav) {
    pos::removeExitHook(wavHook);
    wav->close();
  }
  for (const auto& [name, value] : opts.sets)
    results.push_back(name + " = " + pos::toLiteral(ctx.vars.get(name)));
  if (ctx.printer) ctx.printer->close();
  if (holder) holder->closeAll();
  rt->present();
  rt->shutdown();
  for (const auto& r : results) std::puts(r.c_str());
  if (!left.empty()) std::printf("KEYS =%s\n", left.c_str());
  return 0;
} catch (const pos::RtError& e) {
  // Outside the calls' error handling: the runtime is gone, the terminal given back.
  pos::quitWithError(e, {});
} catch (const std::exception& e) {
  std::fprintf(stderr, "toolkit: %s\n", e.what());
  return 1;
} catch (...) {
  std::fputs("toolkit: unknown failure\n", stderr);
  return 1;
}
