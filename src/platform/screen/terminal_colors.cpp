#include "platform/screen/terminal_colors.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace pos {
namespace {

// The terminfo library is loaded when needed rather than linked: only its
// setupterm/tigetnum are used, and a machine without it still gets a guess.
struct Terminfo {
  using SetupTerm = int (*)(const char*, int, int*);
  using TiGetNum = int (*)(const char*);
  using DelCurTerm = int (*)(void*);
  void* lib = nullptr;
  SetupTerm setupterm = nullptr;
  TiGetNum tigetnum = nullptr;
  DelCurTerm delCurterm = nullptr;
  void** curTerm = nullptr;

  Terminfo() {
    for (const char* name : {"libtinfo.so.6", "libncursesw.so.6", "libtinfo.so.5"}) {
      lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (lib) break;
    }
    if (!lib) return;
    setupterm = reinterpret_cast<SetupTerm>(dlsym(lib, "setupterm"));
    tigetnum = reinterpret_cast<TiGetNum>(dlsym(lib, "tigetnum"));
    delCurterm = reinterpret_cast<DelCurTerm>(dlsym(lib, "del_curterm"));
    curTerm = reinterpret_cast<void**>(dlsym(lib, "cur_term"));
  }
  bool usable() const { return setupterm && tigetnum && delCurterm && curTerm; }

  // -1 when the terminal has no entry.
  int colors(const std::string& term) const {
    int err = 0;
    if (setupterm(term.c_str(), -1, &err) != 0 || err != 1) return -1;
    const int n = tigetnum("colors");
    delCurterm(*curTerm);
    return n < 0 ? 0 : n;
  }
};

int guessColors(std::string_view term) {
  if (term.find("256col") != std::string_view::npos) return 256;
  if (term.find("mono") != std::string_view::npos || term.ends_with("-m")) return 0;
  for (std::string_view family :
       {"xterm", "screen", "tmux", "rxvt", "linux", "konsole", "gnome", "vte", "alacritty", "kitty",
        "foot", "st-", "putty", "cygwin", "ansi"})
    if (term.substr(0, family.size()) == family) return 8;
  return term.find("color") != std::string_view::npos ? 8 : 0;
}

}  // namespace

int terminalColorCount(std::string_view term) {
  if (term.empty() || term == "dumb") return 0;
  static const Terminfo terminfo;
  const int n = terminfo.usable() ? terminfo.colors(std::string(term)) : -1;
  return n >= 0 ? n : guessColors(term);
}

ColorMode colorModeFor(std::string_view term) {
  const int n = terminalColorCount(term);
  return n >= 16 ? ColorMode::Colors16 : n >= 8 ? ColorMode::Colors8 : ColorMode::Monochrome;
}

bool terminalHasColor() {
  const char* term = std::getenv("TERM");
  return colorModeFor(term ? term : "") != ColorMode::Monochrome;
}

}  // namespace pos
