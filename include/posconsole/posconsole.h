#pragma once
/// @file
/// The toolkit of the shop's console suite, every public header at once.
///
///     pos::AppOptions o;                          // headless; errors thrown as pos::Error
///     o.mode = pos::AppMode::Terminal;            // or the real terminal
///     auto rt = pos::makeAppRuntime(o);           // NO_LYR declared, every routine registered
///     rt->ctx.keys->bind(pos::key::F6, "DAFHRG"); // a hot key: a routine by name
///     auto r = rt->call("MESS", {pos::Value("Halo")});
///     if (!r) std::fprintf(stderr, "%s\n", r.status().message().c_str());
///     rt->shutdown();                             // the terminal as it was
#include <posconsole/clock.h>
#include <posconsole/context.h>
#include <posconsole/date.h>
#include <posconsole/error.h>
#include <posconsole/keys.h>
#include <posconsole/printer.h>
#include <posconsole/routines.h>
#include <posconsole/runtime.h>
#include <posconsole/screen.h>
#include <posconsole/settings.h>
#include <posconsole/shop.h>
#include <posconsole/table_update.h>
#include <posconsole/tables.h>
#include <posconsole/value.h>
#include <posconsole/variables.h>
#include <posconsole/version.h>
#include <posconsole/widgets.h>
