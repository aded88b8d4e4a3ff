// toko: the shop's console, the suite's daily work from one menu with its
// hot keys, on the shop folder given (or the current one).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "suite/standard_output.h"
#include "posconsole.h"
#include "programs/toko/toko_console.h"
#include "programs/toko/toko_settings.h"

namespace {

const char* kHelp =
    "Usage: toko [--shop DIR]\n"
    "  The shop's console on the shop folder DIR (default: the current folder),\n"
    "  full screen in a terminal of at least 80x25: price list, item look-up,\n"
    "  barcode labels, stock display, date change, category batch, table care,\n"
    "  calculator, note pad, help screens and paper advance from one menu.\n"
    "  Hot keys in every wait: Alt+F1 calculator, F6 price list, F7 printer\n"
    "  help, F9 paper advance, F10 stock help, Alt+F2 note pad. Esc at the menu\n"
    "  asks before leaving; Ctrl+C ends at once.\n"
    "  toko --help | --version\n"
    "Settings, in DIR/toko.conf (KEY=VALUE, # comments; a setting not given,\n"
    "or no file, is the default; toko reads the file and never writes it):\n";

int usage(const std::string& why) {
  std::fprintf(stderr, "toko: %s (try toko --help)\n", pos::shownName(why).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) try {
  pos::checkStandardOutputAtExit("toko");
  const std::vector<std::string> a(argv + 1, argv + argc);
  std::string shop = ".";
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--help" || a[i] == "-h") {
      std::printf("%s%s", kHelp, pos::tokoSettingsHelp().c_str());
      return 0;
    }
    if (a[i] == "--version") {
      std::printf("toko %s\n", pos::kVersion);
      return 0;
    }
    if (a[i] == "--shop" && i + 1 < a.size()) {
      shop = a[++i];
      continue;
    }
    return usage(a[i] == "--shop" ? "--shop needs a folder" : "unknown argument \"" + a[i] + "\"");
  }
  if (chdir(shop.c_str()) != 0) {
    std::fprintf(stderr, "toko: cannot work in %s: %s\n", pos::shownName(shop).c_str(), std::strerror(errno));
    return 2;
  }
  // Before anything is written there: a folder that is no shop is left as it is.
  if (const std::string missing = pos::tokoShopMissing(); !missing.empty()) {
    std::fprintf(stderr, "toko: %s is no shop folder: %s\n", pos::shownName(shop).c_str(), missing.c_str());
    return 1;
  }
  // Not even through a link or under another name, as the printer would.
  pos::refuseOutputOver(pos::kShopSettingsFile, "the settings file of toko");
  std::string error;
  const auto settings = pos::loadTokoSettings(".", &error);
  if (!settings) {
    std::fprintf(stderr, "toko: %s\n", pos::shownName(error).c_str());
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("toko: needs a terminal for its screen and keys\n", stderr);
    return 1;
  }
  if (!pos::terminalCanAddress()) {
    std::fputs("toko: the console's 25x80 screen needs a terminal with cursor addressing; "
               "TERM is not set or is \"dumb\" (set TERM, e.g. TERM=xterm). Nothing was "
               "touched.\n",
               stderr);
    return 1;
  }
  auto rt = pos::makeAppRuntime(pos::AppMode::Terminal);
  pos::Context& ctx = rt->ctx;
  // A shop this user may only read is still good for looking up prices; a
  // change then fails where it is made, naming the file.
  if (const auto items = pos::realFileSystem().resolve("MASTPOS.dbf");
      items && ::access(items->c_str(), W_OK) != 0)
    ctx.settings.readOnlyTables = true;
  const std::string why = pos::guarded(*ctx.errors, [&] { return pos::prepareToko(ctx, *settings); },
                                       [] { return std::string("the tables could not be opened"); });
  if (!why.empty()) {
    rt->shutdown();
    std::fprintf(stderr, "toko: %s\n", pos::shownName(why).c_str());
    return 1;
  }
  pos::runTokoMenu(ctx, *settings);
  ctx.tables->closeAll();
  rt->present();
  rt->shutdown();
  return 0;
} catch (const std::exception& e) {
  // Every failure the console foresees goes through its error handling;
  // this is the rest, after the terminal is given back.
  std::fprintf(stderr, "toko: %s\n", pos::shownMessage(e.what()).c_str());
  return 1;
} catch (...) {
  std::fputs("toko: unknown failure\n", stderr);
  return 1;
}
