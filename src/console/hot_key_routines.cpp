/*
 * Registers SETKEY, which reports a key's binding and can replace or remove it.
 */
#include "console/hot_key_routines.h"

#include "platform/keys/keyboard.h"
#include "platform/runtime/routines.h"

namespace pos {

void registerHotKeyRoutines(Registry& r) {
  r.add("SETKEY", [](Context& c, const Args& a) -> Value {
    const int code = int(arg(a, 0).numOr(0));
    // The binding is read before any change, so the result is the routine that was bound before
    // this call, or the empty value when the key had none.
    const auto old = c.keys->binding(code);
    // With only a code nothing changes and the binding is just reported; a second argument that is
    // empty or not text unbinds.
    if (a.size() >= 2) {
      if (arg(a, 1).isChar() && !arg(a, 1).str().empty())
        c.keys->bind(code, arg(a, 1).str());
      else
        c.keys->unbind(code);
    }
    return old ? Value(*old) : Value();
  }, "SETKEY(code [, routine]): bind a key to a routine (no routine: unbind); returns the old one");
}

}  // namespace pos
