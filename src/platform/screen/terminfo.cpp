/*
 * Reads a terminal's colour count and its alternate-character strings from its terminfo entry. The
 * terminfo library is loaded at run time with dlopen rather than linked. The library and the five
 * symbols it needs are looked up once, on the first lookUp; if any of them is missing, every
 * lookup answers nullopt.
 */
#include "platform/screen/terminfo.h"

#include <dlfcn.h>

namespace pos::terminfo {
namespace {

struct Library {
  using SetupTerm = int (*)(const char*, int, int*);
  using TiGetNum = int (*)(const char*);
  using TiGetStr = char* (*)(const char*);
  using DelCurTerm = int (*)(void*);
  void* lib = nullptr;
  SetupTerm setupterm = nullptr;
  TiGetNum tigetnum = nullptr;
  TiGetStr tigetstr = nullptr;
  DelCurTerm delCurterm = nullptr;
  void** curTerm = nullptr;

  Library() {
    // Names are tried in order, and the first that loads is used.
    for (const char* name : {"libtinfo.so.6", "libncursesw.so.6", "libtinfo.so.5"}) {
      lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (lib) break;
    }
    if (!lib) return;
    setupterm = reinterpret_cast<SetupTerm>(dlsym(lib, "setupterm"));
    tigetnum = reinterpret_cast<TiGetNum>(dlsym(lib, "tigetnum"));
    tigetstr = reinterpret_cast<TiGetStr>(dlsym(lib, "tigetstr"));
    delCurterm = reinterpret_cast<DelCurTerm>(dlsym(lib, "del_curterm"));
    // cur_term is a variable, so dlsym yields its address; the pointer it holds is read only after
    // setupterm.
    curTerm = reinterpret_cast<void**>(dlsym(lib, "cur_term"));
  }
  bool usable() const { return setupterm && tigetnum && tigetstr && delCurterm && curTerm; }

  // tigetstr answers null when absent and (char*)-1 for a name that is no string.
  std::string str(const char* name) const {
    const char* s = tigetstr(name);
    return s && s != reinterpret_cast<char*>(-1) ? std::string(s) : std::string();
  }
};

}  // namespace

std::optional<Entry> lookUp(std::string_view term) {
  static const Library lib;
  if (!lib.usable() || term.empty()) return std::nullopt;
  int err = 0;
  // A nonzero return, or err other than 1, means no entry was loaded for the name.
  if (lib.setupterm(std::string(term).c_str(), -1, &err) != 0 || err != 1) return std::nullopt;
  Entry e;
  e.colors = lib.tigetnum("colors");
  e.acsc = lib.str("acsc");
  e.smacs = lib.str("smacs");
  e.rmacs = lib.str("rmacs");
  e.enacs = lib.str("enacs");
  // Frees the entry setupterm loaded, so repeated lookups do not accumulate terminal data.
  lib.delCurterm(*lib.curTerm);
  return e;
}

}  // namespace pos::terminfo
