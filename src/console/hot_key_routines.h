#pragma once
// Binding keys to routines from a calling program: SETKEY(code, "NAME") binds,
// SETKEY(code) removes the binding. A bound key runs its routine from inside
// any wait for a key.
#include "platform/runtime/context.h"

namespace pos {

class Registry;

void registerHotKeyRoutines(Registry& r);

}  // namespace pos
