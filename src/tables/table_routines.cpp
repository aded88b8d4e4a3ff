#include "tables/table_routines.h"

#include <string>

#include "platform/keys/keyboard.h"
#include "platform/os/clock.h"
#include "platform/os/file_system.h"
#include "platform/runtime/interrupt.h"
#include "platform/runtime/routines.h"
#include "platform/screen/presentation.h"
#include "platform/table/lock_layout.h"
#include "platform/table/workspace.h"

namespace pos {

namespace {
constexpr double kOpenStep = 1.0;
constexpr double kLockStep = 0.5;

// A retry loop as the routines share it: `attempt` first or after each wait,
// waits of `step` seconds that a key cuts short, `wait` seconds in all
// (0 = no limit; a wait that is not a multiple of the step is rounded up).
// `what` names what is waited for, for the program's notice of the wait.
template <class What, class Attempt>
bool retry(Context& ctx, double wait, double step, bool attemptFirst, What what, Attempt attempt) {
  struct Notice {
    Context& ctx;
    LockWait told;
    bool shown = false;
    ~Notice() {
      if (!shown) return;
      told.ended = true;
      ctx.onLockWait(told);
    }
  } notice{ctx, {}, false};
  const int64_t startUs = ctx.clock->nowUs();
  const bool unlimited = wait == 0;
  while (unlimited || wait > 0) {
    workTick();
    if (attemptFirst && attempt()) return true;
    ctx.keys->wait(step);  // presents the screen and acts on a quit signal
    wait -= step;
    if (!attemptFirst && attempt()) return true;
    if (ctx.onLockWait) {
      notice.told = what();
      notice.told.seconds = double(ctx.clock->nowUs() - startUs) / 1e6;
      notice.shown = true;
      ctx.onLockWait(notice.told);
    }
  }
  return false;
}

LockWait waitFor(Workspace& ws, uint32_t recno = 0, bool append = false) {
  return {ws.alias() + ".dbf", recno, append};
}
}  // namespace

bool NET_USE(Context& ctx, std::string_view file, bool exclusive, double wait) {
  presentNow(ctx);  // an open can wait for seconds
  KUNCI(ctx, std::string(file) + ".dbf", false);
  Workspace& ws = *ctx.tables;
  auto mode = exclusive ? std::optional<OpenMode>(OpenMode::Exclusive) : std::nullopt;
  return retry(ctx, wait, kOpenStep, true, [&] { return LockWait{std::string(file) + ".dbf"}; }, [&] {
    ws.use(file, mode);
    return !ws.netErr();
  });
}

bool REC_LOCK(Context& ctx, double wait) {
  Workspace& ws = *ctx.tables;
  if (ws.recordLock()) return true;
  return retry(ctx, wait, kLockStep, true,
               [&] { return waitFor(ws, ws.recno()); },
               [&] { return ws.recordLock(); });
}

bool FIL_LOCK(Context& ctx, double wait) {
  Workspace& ws = *ctx.tables;
  if (ws.fileLock()) return true;
  return retry(ctx, wait, kLockStep, false, [&] { return waitFor(ws); },
               [&] { return ws.fileLock(); });
}

bool ADD_REC(Context& ctx, double wait) {
  Workspace& ws = *ctx.tables;
  auto attempt = [&] {
    ws.append();
    return !ws.netErr();
  };
  if (attempt()) return true;
  return retry(ctx, wait, kLockStep, true, [&] { return waitFor(ws, 0, true); },
               attempt);
}

bool KUNCI(Context& ctx, std::string_view file, bool mark) {
  FileSystem& fs = *ctx.fs;
  auto path = fs.resolve(file);
  if (!path) return false;
  auto f = fs.open(*path, OpenAccess::ReadWrite);
  if (!f) return false;
  // Opened deny-none: only a process that holds the table exclusively stops us.
  if (f->conflicts(locks::kOpenModeOffset, locks::kOpenModeLength, LockKind::Shared)) return false;
  unsigned char first = 0;
  if (f->readAt(0, &first, 1) != 1) return false;
  if (first != 0x03 && first != 0x04 && first != 0x1A) return false;
  const unsigned char byte = mark ? 0x1A : 0x03;
  f->writeAt(0, &byte, 1);
  return true;
}

void registerTableRoutines(Registry& r) {
  r.add("NET_USE", [](Context& c, const Args& a) -> Value {
    return NET_USE(c, arg(a, 0).strOr(""), arg(a, 1).logicalOr(false), arg(a, 2).numOr(0));
  }, "NET_USE(name, exclusive, wait): open a table with retries");
  r.add("REC_LOCK", [](Context& c, const Args& a) -> Value {
    return REC_LOCK(c, arg(a, 0).numOr(0));
  }, "REC_LOCK(wait): lock the current record with retries");
  r.add("FIL_LOCK", [](Context& c, const Args& a) -> Value {
    return FIL_LOCK(c, arg(a, 0).numOr(0));
  }, "FIL_LOCK(wait): lock the current table with retries");
  r.add("ADD_REC", [](Context& c, const Args& a) -> Value {
    return ADD_REC(c, arg(a, 0).numOr(0));
  }, "ADD_REC(wait): append a blank locked record with retries");
  r.add("KUNCI", [](Context& c, const Args& a) -> Value {
    return KUNCI(c, arg(a, 0).strOr(""), arg(a, 1).logicalOr(false));
  }, "KUNCI(file, mark): set or clear the file-signature mark");
}

}  // namespace pos
