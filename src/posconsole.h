#pragma once
// The toolkit of the shop's console suite, as a program of the suite uses it.
//
//   auto rt = pos::makeAppRuntime(pos::AppMode::Terminal);  // or Headless
//   pos::Context& ctx = rt->ctx;
//   ctx.vars.declarePublic("NO_LYR", 0);                     // before any window routine
//   ctx.keys->bind(pos::key::F6, "DAFHRG");                  // a hot key: a routine by name
//   ctx.routines->call(ctx, "MESS", {pos::Value(std::string("Halo"))});
//   rt->shutdown();                                          // the terminal as it was
//
// What a program reaches through the Context:
// - routines: every public routine of the toolkit by its upper-case name
//   (Registry::call, Registry::names and summary list them), with positional
//   Value arguments; results to the caller through variables (vars);
// - keys: the one wait for a key, hot-key bindings (Keyboard::bind), the buffer;
// - screen: the 25x80 code page 437 screen model (say, box, colours, cursor);
// - tables: work areas over the shop's DBF/NTX tables (Workspace);
// - printer: the printer channel (open on a device or a file, close);
// - errors: the general error handler (guarded() runs an operation under it).
// The widgets the routines draw on are there for a program's own screens:
// FormInput (fields with pictures), LightBarMenu, TableBrowser.
// openShopTables opens a shop folder's tables in the work areas the lookups
// expect; runKategori is the category job; examineFolder the table care.
// The print preview (preview::interpret, rasterize, writePng) draws what the
// printer channel wrote as the paper would show it; replaceRefusal says
// whether a file written beside a name may replace what stands there.
#include "suite/app_context.h"
#include "shop/shop_tables.h"
#include "suite/version.h"
#include "batch/kategori_job.h"
#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/os/output_guard.h"
#include "platform/os/shown_name.h"
#include "platform/printer/printer_channel.h"
#include "platform/runtime/error.h"
#include "platform/runtime/routines.h"
#include "platform/runtime/variables.h"
#include "platform/screen/screen.h"
#include "platform/table/workspace.h"
#include "platform/value/date.h"
#include "platform/value/value.h"
#include "platform/widgets/form_input.h"
#include "platform/widgets/light_bar_menu.h"
#include "platform/widgets/table_browser.h"
#include "preview/dot_font.h"
#include "preview/escp_interpreter.h"
#include "preview/page_raster.h"
#include "preview/png_output.h"
#include "shop/folder_care.h"
